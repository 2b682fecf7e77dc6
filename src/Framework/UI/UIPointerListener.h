#pragma once
// Pointer events as script callbacks, with a click that a drag or a long press cancels, a
// long press measured in scaled frame time, and drags handed to the enclosing scroll view
// when no callback takes them.
//
// Press states: a down starts a press (timer 0, long press not fired); each frame while
// pressing, not dragging and not yet long-pressed the timer grows by the scaled frame time
// and reaching `longClickDurationThreshold` fires onLongClick once with the pressing
// pointer's live record. Up clicks when not dragging and the timer is under the threshold,
// then calls pointerUp. With `ingoreDrag` begin-drag does nothing at all (the drag and
// end-drag steps still run). A drag callback answering false (or missing) passes the step
// to `scrollRectParent` when it exists and is enabled. Disabling the component clears the
// press and the drag, since no end-drag reaches a disabled object.
//
// Every callback is optional. One that throws is logged with its message (a script's
// traceback included) and counts as answering false; the step goes on. Main thread only.
#include <functional>
#include <memory>

#include "ui/EventSystem.h"

namespace engine {
class ScrollView;
}

namespace tessary {

class UIPointerListener : public engine::Component,
                          public engine::IPointerEnterHandler,
                          public engine::IPointerExitHandler,
                          public engine::IPointerDownHandler,
                          public engine::IPointerUpHandler,
                          public engine::IPointerClickHandler,
                          public engine::IBeginDragHandler,
                          public engine::IDragHandler,
                          public engine::IEndDragHandler
{
public:
    using EventCall = std::function<void(engine::PointerEvent*)>;
    using DragCall = std::function<bool(engine::PointerEvent*)>; // true: handled

    UIPointerListener() = default;

    float longClickDurationThreshold = 1;
    bool ingoreDrag = false;
    EventCall onLongClick;
    std::function<void()> onClick;
    DragCall onDrag, onEndDrag, onBeginDrag;
    EventCall pointerDown, pointerEnter, pointerUp, pointerExit, pointerClick;

    // Whether the current or last press fired its long press.
    bool IsLongClickTriggered() const { return m_isLongClickTriggered; }
    bool isPressing() const { return m_isPressing; }
    bool isDragging() const { return m_isDragging; }
    float pressTimer() const { return m_pressTimer; }
    // The scroll view found at creation (on this object or the nearest ancestor), or null.
    engine::ScrollView* scrollRectParent() const;

    void OnPointerEnter(engine::PointerEvent& e) override;
    void OnPointerExit(engine::PointerEvent& e) override;
    void OnPointerClick(engine::PointerEvent& e) override;
    void OnPointerDown(engine::PointerEvent& e) override;
    void OnPointerUp(engine::PointerEvent& e) override;
    void OnBeginDrag(engine::PointerEvent& e) override;
    void OnDrag(engine::PointerEvent& e) override;
    void OnEndDrag(engine::PointerEvent& e) override;

    // Creation: looks the scroll view up (scripts may run it again).
    void Awake() override;
    void Update() override;
    void OnDisable() override;

    std::shared_ptr<engine::Component> Clone() const override
    {
        return std::shared_ptr<UIPointerListener>(new UIPointerListener(*this));
    }
    // Registers the scene component type "UIPointerListener" ({"longClickDurationThreshold",
    // "ingoreDrag"}).
    static void RegisterType();

protected:
    UIPointerListener(const UIPointerListener& o);

private:
    void call(const EventCall& fn, engine::PointerEvent* e, const char* what);
    bool ask(const DragCall& fn, engine::PointerEvent& e, const char* what);
    engine::ScrollView* handOff() const;

    std::weak_ptr<engine::ScrollView> m_scrollRectParent;
    float m_pressTimer = 0;
    bool m_isPressing = false, m_isDragging = false, m_isLongClickTriggered = false;
    // The pressing pointer's record: the event system's live one while it exists, else the
    // copy taken at the press.
    std::weak_ptr<engine::PointerEvent> m_downLive;
    std::shared_ptr<engine::PointerEvent> m_downCopy;
};

} // namespace tessary
