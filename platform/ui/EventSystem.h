#pragma once
// The pointer event system. Pointers are injected (PointerDown / PointerMove / PointerUp)
// and processed at once; each pointer id keeps one PointerEvent, reused for all its events.
//
// Hits: enabled raycast-target graphics whose rectangle holds the point (through their
// canvas's camera) and whose object and ancestors pass every raycast filter and canvas group
// (Graphic::Raycast). The topmost hit is the one of the highest sorting order, then the last
// in hierarchy order.
//
// Each event goes to the nearest object upward from its target that has an enabled handler
// for it, to every such handler there. A press goes to the down handler above the hit (or
// the click handler when none), and the drag handler above the hit becomes the drag
// target. A drag begins once the pointer is `pixelDragThreshold` (10) pixels from the press
// position: begin-drag, then drag on that move and each later one. A release sends up to the
// pressed object, click when the pointer is over it and no drag began, then end-drag. A
// pressed or dragged object that was disabled or destroyed gets no further events. Moves
// send exit and enter when the object under the pointer changes. Input (engine/Input.h)
// sees the same pointers. Main thread only.
#include <map>
#include <memory>

#include "engine/GameObject.h"

namespace engine {

class Camera;
class Graphic;

// Shared by the event system (one per pointer id); holders may keep a weak reference.
class PointerEvent : public std::enable_shared_from_this<PointerEvent>
{
public:
    int pointerId = 0;
    Vector2 position;
    Vector2 delta;         // since the previous report of this pointer
    Vector2 pressPosition;
    GameObject* pointerEnter = nullptr;       // the object under the pointer (the hit)
    GameObject* pointerPress = nullptr;       // the object that took the press
    GameObject* rawPointerPress = nullptr;    // the hit at the press
    GameObject* pointerDrag = nullptr;        // the drag target
    GameObject* pointerCurrentRaycast = nullptr; // the hit of the latest report
    Camera* pressEventCamera = nullptr;
    Camera* enterEventCamera = nullptr;
    bool dragging = false;
    bool eligibleForClick = false;
    bool pressed = false; // between down and up
    int clickCount = 0;

private:
    friend class EventSystem;
    std::weak_ptr<Object> m_enter, m_press, m_rawPress, m_drag; // keep the pointers honest
};

class IPointerEnterHandler
{
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEvent& e) = 0;
};
class IPointerExitHandler
{
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEvent& e) = 0;
};
class IPointerDownHandler
{
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEvent& e) = 0;
};
class IPointerUpHandler
{
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEvent& e) = 0;
};
class IPointerClickHandler
{
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEvent& e) = 0;
};
class IBeginDragHandler
{
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEvent& e) = 0;
};
class IDragHandler
{
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEvent& e) = 0;
};
class IEndDragHandler
{
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEvent& e) = 0;
};

struct RaycastHit
{
    Graphic* graphic = nullptr;
    GameObject* gameObject = nullptr;
    Camera* camera = nullptr;
};

class EventSystem : public Component
{
public:
    // The first enabled event system, else null.
    static EventSystem* current();

    int pixelDragThreshold = 10;

    void PointerDown(float x, float y, int id = 0);
    void PointerMove(float x, float y, int id = 0);
    void PointerUp(float x, float y, int id = 0);

    // The topmost hit at a screen point; `all` (when given) gets every hit, topmost first.
    RaycastHit Raycast(Vector2 screenPoint, std::vector<RaycastHit>* all = nullptr) const;
    // The pointer's record, null before its first report.
    PointerEvent* GetPointerEvent(int id) const;

    // Sends an event to the nearest object from `target` upward with an enabled handler of
    // type H, to each such handler there; returns that object (null when none).
    template <class H, class F>
    static GameObject* ExecuteHierarchy(GameObject* target, F&& call);
    template <class H>
    static GameObject* GetHandler(GameObject* target);
    template <class H, class F>
    static bool Execute(GameObject* target, F&& call);

    void OnEnable() override;
    void OnDisable() override;
    std::shared_ptr<Component> Clone() const override
    {
        return std::shared_ptr<EventSystem>(new EventSystem(*this));
    }
    EventSystem() = default;

protected:
    EventSystem(const EventSystem& o) : Component(o), pixelDragThreshold(o.pixelDragThreshold) {}

private:
    PointerEvent& record(int id, float x, float y);
    void updateEnter(PointerEvent& e, const RaycastHit& hit);
    static bool Usable(GameObject* go, const std::weak_ptr<Object>& keep);
    static void Report(const char* what, const Component* c);
    std::map<int, std::shared_ptr<PointerEvent>> m_pointers;
};

template <class H>
GameObject* EventSystem::GetHandler(GameObject* target)
{
    for (Transform* t = target ? target->transform() : nullptr; t; t = t->parent())
        if (auto* go = t->gameObject())
            for (auto& c : go->components())
                if (dynamic_cast<H*>(c.get()) && c->isActiveAndEnabled() && !go->destroyPending())
                    return go;
    return nullptr;
}

template <class H, class F>
bool EventSystem::Execute(GameObject* target, F&& call)
{
    if (!target || !target->IsAlive() || !target->activeInHierarchy() || target->destroyPending())
        return false;
    bool any = false;
    auto keep = std::static_pointer_cast<GameObject>(target->shared_from_this());
    for (auto& c : std::vector(target->components()))
        if (auto* h = dynamic_cast<H*>(c.get()); h && c->isActiveAndEnabled())
        {
            any = true;
            try
            {
                call(*h);
            }
            catch (...)
            {
                Report("a pointer handler", c.get());
            }
        }
    return any;
}

template <class H, class F>
GameObject* EventSystem::ExecuteHierarchy(GameObject* target, F&& call)
{
    GameObject* go = GetHandler<H>(target);
    if (go)
        Execute<H>(go, call);
    return go;
}

} // namespace engine
