/*
 * Translates pointer events into assignable callbacks, adding click and long-click detection. A
 * press starts a timer that Update advances, and the release decides from it whether the press was
 * a click. Drag callbacks can claim an event by returning true; otherwise it goes to the enclosing
 * scroll view found in Awake. Exceptions from callbacks are logged here and don't reach the
 * caller.
 */
#include "Framework/UI/UIPointerListener.h"

#include <exception>
#include <string>

#include "engine/ClassRegistry.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "ui/Selectable.h"
#include "ui/UITypes.h"

namespace tessary {

namespace {

// Call only from inside a catch block, as it reads the exception being handled.
void Report(const engine::Component& c, const char* what)
{
    const std::string message = engine::CurrentExceptionMessage();
    engine::Debug::LogException(message, std::string("in UIPointerListener.") + what + " of '" + c.name() + "'");
}

} // namespace

// Copies the settings and callbacks but not the press state or the scroll view, so a clone starts
// unpressed and finds its own parent in Awake.
UIPointerListener::UIPointerListener(const UIPointerListener& o)
    : Component(o), longClickDurationThreshold(o.longClickDurationThreshold), ingoreDrag(o.ingoreDrag),
      onLongClick(o.onLongClick), onClick(o.onClick), onDrag(o.onDrag), onEndDrag(o.onEndDrag),
      onBeginDrag(o.onBeginDrag), pointerDown(o.pointerDown), pointerEnter(o.pointerEnter),
      pointerUp(o.pointerUp), pointerExit(o.pointerExit), pointerClick(o.pointerClick)
{
}

engine::ScrollView* UIPointerListener::scrollRectParent() const
{
    auto s = m_scrollRectParent.lock();
    return s && s->IsAlive() ? s.get() : nullptr;
}

// A disabled scroll view is passed over, and the event is then dropped.
engine::ScrollView* UIPointerListener::handOff() const
{
    engine::ScrollView* s = scrollRectParent();
    return s && s->enabled() && s->gameObject() ? s : nullptr;
}

void UIPointerListener::call(const EventCall& fn, engine::PointerEvent* e, const char* what)
{
    if (!fn)
        return;
    try
    {
        fn(e);
    }
    catch (...)
    {
        Report(*this, what);
    }
}

// True means the callback consumed the event. An unset or throwing callback counts as not
// consumed, so scrolling still works.
bool UIPointerListener::ask(const DragCall& fn, engine::PointerEvent& e, const char* what)
{
    if (!fn)
        return false;
    try
    {
        return fn(&e);
    }
    catch (...)
    {
        Report(*this, what);
        return false;
    }
}

void UIPointerListener::Awake()
{
    // Looked up once; moving the object under another scroll view later doesn't update it.
    m_scrollRectParent = GetComponentInParent<engine::ScrollView>();
}

void UIPointerListener::OnPointerEnter(engine::PointerEvent& e) { call(pointerEnter, &e, "pointerEnter"); }
void UIPointerListener::OnPointerExit(engine::PointerEvent& e) { call(pointerExit, &e, "pointerExit"); }
void UIPointerListener::OnPointerClick(engine::PointerEvent& e) { call(pointerClick, &e, "pointerClick"); }

void UIPointerListener::OnPointerDown(engine::PointerEvent& e)
{
    m_isPressing = true;
    m_isLongClickTriggered = false;
    m_pressTimer = 0;
    m_downLive = e.weak_from_this();
    // A record not owned by a shared pointer can't be tracked past this call, so a copy is kept
    // for the long click.
    m_downCopy = m_downLive.expired() ? std::make_shared<engine::PointerEvent>(e) : nullptr;
    call(pointerDown, &e, "pointerDown");
}

void UIPointerListener::Update()
{
    if (!m_isPressing || m_isDragging || m_isLongClickTriggered)
        return;
    // With a threshold of 0.5 and frames of 0.2 seconds, the long click fires on the third frame,
    // at 0.6.
    m_pressTimer += engine::Time::deltaTime();
    if (m_pressTimer < longClickDurationThreshold)
        return;
    // Set before the callback, so it fires once per press even if the callback throws.
    m_isLongClickTriggered = true;
    auto live = m_downLive.lock();
    // Prefers the live record, which shows later changes to the event. It is null if that record
    // has since been freed, so onLongClick must accept null.
    engine::PointerEvent* record = live ? live.get() : m_downCopy.get();
    call(onLongClick, record, "onLongClick");
}

void UIPointerListener::OnPointerUp(engine::PointerEvent& e)
{
    m_isPressing = false;
    // A press that reached the threshold is no click, even if onLongClick is unset. onClick runs
    // before pointerUp.
    if (!m_isDragging && m_pressTimer < longClickDurationThreshold && onClick)
    {
        try
        {
            onClick();
        }
        catch (...)
        {
            Report(*this, "onClick");
        }
    }
    call(pointerUp, &e, "pointerUp");
}

void UIPointerListener::OnBeginDrag(engine::PointerEvent& e)
{
    if (ingoreDrag)
        return;
    // Set before asking the callback: while it holds, the long-click timer stands still and a
    // release isn't a click.
    m_isDragging = true;
    if (!ask(onBeginDrag, e, "onBeginDrag"))
        if (auto* s = handOff())
            s->OnBeginDrag(e);
}

void UIPointerListener::OnDrag(engine::PointerEvent& e)
{
    if (!ask(onDrag, e, "onDrag"))
        if (auto* s = handOff())
            s->OnDrag(e);
}

void UIPointerListener::OnEndDrag(engine::PointerEvent& e)
{
    m_isDragging = false;
    if (!ask(onEndDrag, e, "onEndDrag"))
        if (auto* s = handOff())
            s->OnEndDrag(e);
}

void UIPointerListener::OnDisable()
{
    // Ends the press, so the timer doesn't resume on re-enabling if the release was missed; the
    // next press resets the timer.
    m_isPressing = false;
    m_isDragging = false;
}

void UIPointerListener::RegisterType()
{
    engine::ComponentType type;
    type.name = "UIPointerListener";
    type.create = [] { return std::make_shared<UIPointerListener>(); };
    type.applySettings = [](engine::Component& c, const nlohmann::ordered_json& s, const engine::SceneRefResolver&) {
        if (!s.is_object())
            return;
        auto& l = static_cast<UIPointerListener&>(c);
        engine::uisettings::Number(s, "longClickDurationThreshold", l.longClickDurationThreshold);
        engine::uisettings::Boolean(s, "ingoreDrag", l.ingoreDrag);
    };
    engine::ClassRegistry::Register(std::move(type));
}

} // namespace tessary
