#pragma once
// Interactive widgets: Selectable (states and colour tints), Button, Toggle and ScrollView.
//
// A selectable's state is Disabled when it (or a canvas group above) is not interactable,
// else Pressed while a press on it is down, Highlighted while the pointer is over it, else
// Normal. Each change runs DoStateTransition: by default the target graphic cross-fades to
// the state's colour times the multiplier over the fade duration (at once when instant),
// ignoring the time scale. Main thread only.
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "ui/EventSystem.h"
#include "ui/UIBehaviour.h"

namespace engine {

class Graphic;
class LayoutRect;

// Listeners called in the order added; removing during a call takes effect at once. Widgets
// hold their events by shared_ptr, so a script's handle to one stays valid.
template <class... A>
class UIEvent
{
public:
    using Listener = std::function<void(A...)>;
    void AddListener(Listener fn)
    {
        if (fn)
            m_listeners.push_back(std::make_shared<Listener>(std::move(fn)));
    }
    // Removes the first listener the predicate picks.
    template <class P>
    bool RemoveFirst(P&& pick)
    {
        for (auto it = m_listeners.begin(); it != m_listeners.end(); ++it)
            if (pick(**it))
            {
                m_listeners.erase(it);
                return true;
            }
        return false;
    }
    void RemoveAllListeners() { m_listeners.clear(); }
    size_t listenerCount() const { return m_listeners.size(); }
    void Invoke(A... args)
    {
        auto list = m_listeners;
        for (auto& l : list)
            if (std::find(m_listeners.begin(), m_listeners.end(), l) != m_listeners.end())
                (*l)(args...);
    }

private:
    std::vector<std::shared_ptr<Listener>> m_listeners;
};

struct ColorBlock
{
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.9608f, 0.9608f, 0.9608f, 1};
    Color pressedColor{0.7843f, 0.7843f, 0.7843f, 1};
    Color selectedColor{0.9608f, 0.9608f, 0.9608f, 1};
    Color disabledColor{0.7843f, 0.7843f, 0.7843f, 0.502f};
    float colorMultiplier = 1;
    float fadeDuration = 0.1f;
    friend bool operator==(const ColorBlock&, const ColorBlock&) = default;
};

enum class SelectionState
{
    Normal = 0,
    Highlighted = 1,
    Pressed = 2,
    Selected = 3,
    Disabled = 4,
};

class Selectable : public UIBehaviour,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler
{
public:
    Selectable() = default;

    bool interactable() const { return m_interactable; }
    void set_interactable(bool on);
    // Interactable and every canvas group above allows it.
    bool IsInteractable() const;
    const std::shared_ptr<Graphic>& targetGraphic() const { return m_target; }
    void set_targetGraphic(std::shared_ptr<Graphic> g);
    const ColorBlock& colors() const { return m_colors; }
    void set_colors(const ColorBlock& c);
    SelectionState currentSelectionState() const;

    void OnPointerEnter(PointerEvent& e) override;
    void OnPointerExit(PointerEvent& e) override;
    void OnPointerDown(PointerEvent& e) override;
    void OnPointerUp(PointerEvent& e) override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void RemapReferences(const CopyMap& map) override;

    // Scripts may replace the transition (see wrap_Selectable.cpp).
    std::function<void(SelectionState, bool)> stateTransitionOverride;
    // An authored target object; its graphic becomes the target when the selectable wakes.
    std::weak_ptr<GameObject> targetGraphicObject;

protected:
    Selectable(const Selectable& o);
    virtual void DoStateTransition(SelectionState state, bool instant);
    void EvaluateAndTransition(bool instant);

    bool m_pointerInside = false, m_pointerDown = false;

private:
    bool m_interactable = true;
    std::shared_ptr<Graphic> m_target;
    ColorBlock m_colors;
    SelectionState m_last = SelectionState::Normal;
    bool m_hasLast = false;
};

class Button : public Selectable, public IPointerClickHandler
{
public:
    Button() = default;
    const std::shared_ptr<UIEvent<>> onClick = std::make_shared<UIEvent<>>();
    void OnPointerClick(PointerEvent& e) override;
    std::shared_ptr<Component> Clone() const override { return std::shared_ptr<Button>(new Button(*this)); }

protected:
    Button(const Button& o) : Selectable(o) {}
};

// Flips `isOn` on click; the checkmark graphic shows while on.
class Toggle : public Selectable, public IPointerClickHandler
{
public:
    Toggle() = default;
    bool isOn() const { return m_isOn; }
    void set_isOn(bool on); // value-changed when it changes
    void SetIsOnWithoutNotify(bool on);
    std::shared_ptr<Graphic> graphic; // the checkmark
    std::weak_ptr<GameObject> graphicObject; // authored: its graphic becomes `graphic` at Awake
    void Awake() override;
    const std::shared_ptr<UIEvent<bool>> onValueChanged = std::make_shared<UIEvent<bool>>();
    void OnPointerClick(PointerEvent& e) override;
    void OnEnable() override;
    void RemapReferences(const CopyMap& map) override;
    std::shared_ptr<Component> Clone() const override { return std::shared_ptr<Toggle>(new Toggle(*this)); }

protected:
    Toggle(const Toggle& o) : Selectable(o), graphic(o.graphic), m_isOn(o.m_isOn) {}

private:
    void set(bool on, bool notify);
    void showGraphic(bool instant);
    bool m_isOn = true;
};

enum class MovementType
{
    Unrestricted = 0,
    Elastic = 1,
    Clamped = 2,
};

// A viewport over a larger content rectangle, dragged by the pointer.
//
// A drag puts the content at its begin-drag position plus the pointer's travel since
// begin-drag, in viewport space, corrected at the ends (Clamped: held inside; Elastic:
// rubber band). In LateUpdate, with unscaled time: while dragging, the velocity eases toward
// movement / dt; after release, with inertia, the content coasts at a velocity that decays
// by decelerationRate^dt until below 1 (and an elastic end pulls it back over `elasticity`
// seconds). Value-changed fires at most once a frame, in LateUpdate, when the content moved.
class ScrollView : public UIBehaviour,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler
{
public:
    ScrollView() = default;

    std::shared_ptr<LayoutRect> content;
    std::shared_ptr<LayoutRect> viewport; // null: its own rectangle
    // Authored objects; their layout rectangles become content and viewport at Awake.
    std::weak_ptr<GameObject> contentObject, viewportObject;
    void Awake() override;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    Vector2 velocity;
    const std::shared_ptr<UIEvent<Vector2>> onValueChanged = std::make_shared<UIEvent<Vector2>>();

    bool dragging() const { return m_dragging; }
    // 0 at the left / bottom end, 1 at the right / top end.
    Vector2 normalizedPosition();
    void set_normalizedPosition(Vector2 p);
    void StopMovement() { velocity = {}; }

    void OnBeginDrag(PointerEvent& e) override;
    void OnDrag(PointerEvent& e) override;
    void OnEndDrag(PointerEvent& e) override;
    void LateUpdate() override;
    void OnEnable() override;
    void OnDisable() override;
    void RequiredComponents(std::vector<RequiredComponent>& out) const override;
    void RemapReferences(const CopyMap& map) override;
    std::shared_ptr<Component> Clone() const override
    {
        return std::shared_ptr<ScrollView>(new ScrollView(*this));
    }

protected:
    ScrollView(const ScrollView& o);

private:
    struct Bounds
    {
        Vector2 min, max;
    };
    LayoutRect* viewRect() const;
    void updateBounds();
    Vector2 calculateOffset(Vector2 delta) const;
    void setContentPosition(Vector2 p);

    bool m_dragging = false;
    Vector2 m_pointerStart, m_contentStart, m_prevPosition;
    Bounds m_view, m_content;
    bool m_hasPrev = false;
};

} // namespace engine
