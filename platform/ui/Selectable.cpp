/*
 * Drives widget states from pointer events and scrolls content inside a viewport. Pointer handlers
 * and setters only change flags, then EvaluateAndTransition derives the state and starts a
 * transition if it differs from the last one shown; Button and Toggle add click behaviour on top.
 * ScrollView measures view and content in the view's space, and dragging, coasting and the
 * normalized position work from those bounds, so they are refreshed before use. Its LateUpdate
 * moves the content first, then samples velocity, then reports the move, since the last two
 * compare against the previous frame's position.
 */
#include "ui/Selectable.h"

#include <algorithm>
#include <cmath>

#include "engine/Instantiate.h"
#include "engine/Time.h"
#include "ui/Canvas.h"
#include "ui/Graphic.h"
#include "ui/LayoutRect.h"
#include "ui/RectUtility.h"

namespace engine {

// ---- Selectable

Selectable::Selectable(const Selectable& o)
    : UIBehaviour(o), m_interactable(o.m_interactable), m_target(o.m_target), m_colors(o.m_colors)
{
}

void Selectable::RemapReferences(const CopyMap& map) { m_target = map(m_target); }

void Selectable::Awake()
{
    // A target that is already set wins, then the authored object's graphic, then the graphic on
    // this object.
    if (auto go = targetGraphicObject.lock(); go && go->IsAlive() && !m_target)
        m_target = go->GetComponent<Graphic>();
    if (!m_target)
        m_target = GetComponent<Graphic>();
}

void Selectable::set_interactable(bool on)
{
    if (on == m_interactable)
        return;
    m_interactable = on;
    // Drops the press, so turning interactable back on before the pointer is released does not
    // return to Pressed. The hover flag stays, so it can return to Highlighted.
    if (!on)
        m_pointerDown = false;
    EvaluateAndTransition(false);
}

bool Selectable::IsInteractable() const
{
    return m_interactable && (!gameObject() || CanvasGroup::InteractableFor(*gameObject()));
}

void Selectable::set_targetGraphic(std::shared_ptr<Graphic> g)
{
    m_target = std::move(g);
    // Instant forces a transition even though the state is unchanged, because the new target has
    // not been tinted yet.
    EvaluateAndTransition(true);
}

void Selectable::set_colors(const ColorBlock& c)
{
    m_colors = c;
    EvaluateAndTransition(true);
}

SelectionState Selectable::currentSelectionState() const
{
    if (!IsInteractable())
        return SelectionState::Disabled;
    // A press outranks hovering, so dragging the pointer off a pressed widget keeps it Pressed
    // until release. Selected is not produced here.
    if (m_pointerDown)
        return SelectionState::Pressed;
    if (m_pointerInside)
        return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::EvaluateAndTransition(bool instant)
{
    if (!isActiveAndEnabled())
        return;
    auto state = currentSelectionState();
    if (m_hasLast && state == m_last && !instant)
        return;
    // Stored before the transition runs, so an override that triggers another evaluation compares
    // against the new state.
    m_hasLast = true;
    m_last = state;
    if (stateTransitionOverride)
        stateTransitionOverride(state, instant);
    else
        DoStateTransition(state, instant);
}

void Selectable::DoStateTransition(SelectionState state, bool instant)
{
    if (!Alive(m_target))
        return;
    Color c;
    switch (state)
    {
    case SelectionState::Normal: c = m_colors.normalColor; break;
    case SelectionState::Highlighted: c = m_colors.highlightedColor; break;
    case SelectionState::Pressed: c = m_colors.pressedColor; break;
    case SelectionState::Selected: c = m_colors.selectedColor; break;
    case SelectionState::Disabled: c = m_colors.disabledColor; break;
    }
    // Alpha is scaled too: with a multiplier of 0.5, the default disabled alpha of 0.502 becomes
    // 0.251.
    const float k = m_colors.colorMultiplier;
    m_target->CrossFadeColor({c.r * k, c.g * k, c.b * k, c.a * k}, instant ? 0 : m_colors.fadeDuration, true, true);
}

void Selectable::OnPointerEnter(PointerEvent&)
{
    m_pointerInside = true;
    EvaluateAndTransition(false);
}

void Selectable::OnPointerExit(PointerEvent&)
{
    m_pointerInside = false;
    EvaluateAndTransition(false);
}

void Selectable::OnPointerDown(PointerEvent&)
{
    if (!IsInteractable())
        return;
    m_pointerDown = true;
    EvaluateAndTransition(false);
}

void Selectable::OnPointerUp(PointerEvent&)
{
    // Unlike the press, the release is handled even when not interactable, so the flag cannot stay
    // set.
    m_pointerDown = false;
    EvaluateAndTransition(false);
}

void Selectable::OnEnable()
{
    m_hasLast = false;
    EvaluateAndTransition(true);
}

void Selectable::OnDisable()
{
    // Hover is forgotten as well; after re-enabling, a new enter event is needed to highlight.
    m_pointerDown = m_pointerInside = false;
    m_hasLast = false;
    // Calls DoStateTransition directly because EvaluateAndTransition does nothing on an inactive
    // component. This also bypasses stateTransitionOverride.
    if (Alive(m_target))
        DoStateTransition(SelectionState::Normal, true);
}

// ---- Button

void Button::OnPointerClick(PointerEvent&)
{
    if (!isActiveAndEnabled() || !IsInteractable())
        return;
    onClick->Invoke();
}

// ---- Toggle

void Toggle::RemapReferences(const CopyMap& map)
{
    Selectable::RemapReferences(map);
    graphic = map(graphic);
}

void Toggle::Awake()
{
    Selectable::Awake();
    if (auto go = graphicObject.lock(); go && go->IsAlive() && !graphic)
        graphic = go->GetComponent<Graphic>();
}

void Toggle::set_isOn(bool on) { set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { set(on, false); }

void Toggle::set(bool on, bool notify)
{
    if (on == m_isOn)
        return;
    // Stored before the event fires: listeners read the new value, and one that sets the same
    // value again stops at the test above instead of recursing.
    m_isOn = on;
    showGraphic(false);
    if (notify)
        onValueChanged->Invoke(on);
}

void Toggle::showGraphic(bool instant)
{
    // The checkmark is hidden by alpha alone; its object stays active.
    if (Alive(graphic))
        graphic->CrossFadeAlpha(m_isOn ? 1.0f : 0.0f, instant ? 0.0f : 0.1f, true);
}

void Toggle::OnEnable()
{
    Selectable::OnEnable();
    showGraphic(true);
}

void Toggle::OnPointerClick(PointerEvent&)
{
    if (!isActiveAndEnabled() || !IsInteractable())
        return;
    set_isOn(!m_isOn);
}

// ---- ScrollView

ScrollView::ScrollView(const ScrollView& o)
    : UIBehaviour(o), content(o.content), viewport(o.viewport), horizontal(o.horizontal),
      vertical(o.vertical), movementType(o.movementType), elasticity(o.elasticity), inertia(o.inertia),
      decelerationRate(o.decelerationRate)
{
}

void ScrollView::Awake()
{
    if (auto go = contentObject.lock(); go && go->IsAlive() && !content)
        content = go->GetComponent<LayoutRect>();
    if (auto go = viewportObject.lock(); go && go->IsAlive() && !viewport)
        viewport = go->GetComponent<LayoutRect>();
}

void ScrollView::RequiredComponents(std::vector<RequiredComponent>& out) const { Require<LayoutRect>(out); }

void ScrollView::RemapReferences(const CopyMap& map)
{
    content = map(content);
    viewport = map(viewport);
}

LayoutRect* ScrollView::viewRect() const
{
    if (Alive(viewport))
        return viewport.get();
    return rectTransform();
}

void ScrollView::updateBounds()
{
    LayoutRect* view = viewRect();
    if (!view)
        return;
    Rect vr = view->rect();
    m_view = {{vr.x, vr.y}, {vr.x + vr.width, vr.y + vr.height}};
    if (!Alive(content))
    {
        // With content equal to the view, no offset is ever needed.
        m_content = m_view;
        return;
    }
    // The content's corners in the viewport's space.
    auto corners = content->GetWorldCorners();
    // Builds the axis-aligned box around the four corners, so rotated content is measured by its
    // full extent.
    Vector2 mn{1e30f, 1e30f}, mx{-1e30f, -1e30f};
    for (auto& c : corners)
    {
        Vector3 l = view->InverseTransformPoint(c);
        mn = {std::min(mn.x, l.x), std::min(mn.y, l.y)};
        mx = {std::max(mx.x, l.x), std::max(mx.y, l.y)};
    }
    // Content smaller than the view counts as view-sized around its pivot.
    Vector2 pivot = content->pivot();
    // Padding makes short content exactly view-sized, which the end tests rely on. With a view of
    // 0..100, content at 10..50 and pivot 0.5, d is 60 and the box becomes -20..80.
    Vector2 size = mx - mn, vsize = m_view.max - m_view.min;
    if (size.x < vsize.x)
    {
        float d = vsize.x - size.x;
        mn.x -= d * pivot.x;
        mx.x += d * (1 - pivot.x);
    }
    if (size.y < vsize.y)
    {
        float d = vsize.y - size.y;
        mn.y -= d * pivot.y;
        mx.y += d * (1 - pivot.y);
    }
    m_content = {mn, mx};
}

Vector2 ScrollView::calculateOffset(Vector2 delta) const
{
    Vector2 offset;
    if (movementType == MovementType::Unrestricted)
        return offset;
    // Finds the shift that makes the content cover the view again once moved by delta. With view
    // 0..100 and content 0..300, a delta of 20 leaves a gap at the left and gives -20; a delta of
    // -250 puts the right end at 50 and gives 50. Content is at least view-sized, so both ends of
    // an axis cannot be short together.
    Vector2 mn = m_content.min + delta, mx = m_content.max + delta;
    if (horizontal)
    {
        if (mn.x > m_view.min.x)
            offset.x = m_view.min.x - mn.x;
        else if (mx.x < m_view.max.x)
            offset.x = m_view.max.x - mx.x;
    }
    if (vertical)
    {
        if (mx.y < m_view.max.y)
            offset.y = m_view.max.y - mx.y;
        else if (mn.y > m_view.min.y)
            offset.y = m_view.min.y - mn.y;
    }
    return offset;
}

void ScrollView::setContentPosition(Vector2 p)
{
    if (!Alive(content))
        return;
    Vector2 cur = content->anchoredPosition();
    // A locked axis keeps its current value, whatever the caller computed for it.
    if (!horizontal)
        p.x = cur.x;
    if (!vertical)
        p.y = cur.y;
    if (p == cur)
        return;
    content->set_anchoredPosition(p);
    // Later offset calculations in the same call chain must see the content where it now is.
    updateBounds();
}

namespace {

float RubberDelta(float overStretching, float viewSize)
{
    if (viewSize == 0)
        return 0;
    float s = overStretching < 0 ? -1.0f : 1.0f;
    // Resistance grows with the stretch and the result never reaches viewSize: for a view of 100,
    // a stretch of 50 gives about 21.6 and 100 gives about 35.5.
    return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize * s;
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt)
{
    // A critically damped spring, with e approximating exp(-x). The floor on smoothTime avoids
    // dividing by zero. From 0 to 10 at rest, with smoothTime 0.1 and dt 0.016, x is 0.32, e about
    // 0.726, and the step ends near 0.41 with a velocity near 46.5.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2 / smoothTime;
    float x = omega * dt;
    float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // True when the step passed the target in its direction of travel; it then lands on the target
    // and stops.
    if ((target - current > 0) == (out > target))
    {
        out = target;
        velocity = dt > 0 ? (out - target) / dt : 0;
    }
    return out;
}

} // namespace

void ScrollView::OnBeginDrag(PointerEvent& e)
{
    if (!isActiveAndEnabled() || !Alive(content))
        return;
    LayoutRect* view = viewRect();
    if (!view)
        return;
    updateBounds();
    Vector2 local;
    if (!RectUtility::ScreenPointToLocalPointInRectangle(*view, e.position, e.pressEventCamera, local))
        return;
    m_pointerStart = local;
    m_contentStart = content->anchoredPosition();
    m_dragging = true;
    if (!m_hasPrev)
    {
        // A drag before the first LateUpdate still counts as a move.
        m_hasPrev = true;
        m_prevPosition = m_contentStart;
    }
}

void ScrollView::OnDrag(PointerEvent& e)
{
    if (!m_dragging || !isActiveAndEnabled() || !Alive(content))
        return;
    LayoutRect* view = viewRect();
    Vector2 local;
    if (!view || !RectUtility::ScreenPointToLocalPointInRectangle(*view, e.position, e.pressEventCamera, local))
        return;
    updateBounds();
    // Computed from the drag's start rather than step by step, so errors do not add up and a
    // pointer coming back from beyond an end meets the content at the same spot.
    Vector2 position = m_contentStart + (local - m_pointerStart);
    Vector2 offset = calculateOffset(position - content->anchoredPosition());
    // The full correction puts the content at its end. Elastic then gives part of the overshoot
    // back: an offset of -100 in a view of 100 leaves it about 35.5 past the end.
    position = position + offset;
    if (movementType == MovementType::Elastic)
    {
        Vector2 vsize = m_view.max - m_view.min;
        if (offset.x != 0)
            position.x = position.x - RubberDelta(offset.x, vsize.x);
        if (offset.y != 0)
            position.y = position.y - RubberDelta(offset.y, vsize.y);
    }
    setContentPosition(position);
}

// Velocity is kept, so LateUpdate can coast from it.
void ScrollView::OnEndDrag(PointerEvent&) { m_dragging = false; }

void ScrollView::LateUpdate()
{
    if (!Alive(content))
        return;
    updateBounds();
    const float dt = Time::unscaledDeltaTime();
    Vector2 offset = calculateOffset({});
    if (!m_dragging && (offset.x != 0 || offset.y != 0 || velocity.x != 0 || velocity.y != 0) && dt > 0)
    {
        Vector2 position = content->anchoredPosition();
        float* pos[2] = {&position.x, &position.y};
        float* vel[2] = {&velocity.x, &velocity.y};
        float off[2] = {offset.x, offset.y};
        for (int axis = 0; axis < 2; ++axis)
        {
            // An axis past its end springs back even without inertia; the axes are handled
            // separately, so one can spring while the other coasts.
            if (movementType == MovementType::Elastic && off[axis] != 0)
            {
                float speed = *vel[axis];
                float smooth = elasticity;
                *pos[axis] = SmoothDamp(*pos[axis], *pos[axis] + off[axis], speed, smooth, dt);
                if (std::fabs(speed) < 1)
                    speed = 0;
                *vel[axis] = speed;
            }
            else if (inertia)
            {
                *vel[axis] *= std::pow(decelerationRate, dt);
                // The decay is a power of dt, so it does not depend on the frame rate: at 0.135, a
                // speed of 1000 is 135 after one second and about 18 after two. Cutting below 1
                // ends the endless tail.
                if (std::fabs(*vel[axis]) < 1)
                    *vel[axis] = 0;
                *pos[axis] += *vel[axis] * dt;
            }
            else
                *vel[axis] = 0;
        }
        if (movementType == MovementType::Clamped)
        {
            // Coasting may have carried the position past an end in this very step, so it is
            // corrected before being applied.
            Vector2 o = calculateOffset(position - content->anchoredPosition());
            position = position + o;
        }
        setContentPosition(position);
    }
    if (m_dragging && inertia && dt > 0)
    {
        Vector2 now = content->anchoredPosition();
        Vector2 v = (now - m_prevPosition) * (1 / dt);
        // Blends toward the measured speed to smooth out jitter: 10 units in 0.02 s is 500, and
        // with t = 0.2 a velocity of 0 becomes 100. From dt = 0.1 upward the measurement replaces
        // the old value.
        float t = std::min(1.0f, dt * 10);
        velocity = velocity + (v - velocity) * t;
    }
    Vector2 now = content->anchoredPosition();
    if (!m_hasPrev)
    {
        // The first frame after enabling only records the position, so moves made while disabled
        // raise no event.
        m_hasPrev = true;
        m_prevPosition = now;
        return;
    }
    if (now != m_prevPosition)
    {
        // Updated before the event, so if a listener moves the content, that move is reported next
        // frame.
        m_prevPosition = now;
        onValueChanged->Invoke(normalizedPosition());
    }
}

Vector2 ScrollView::normalizedPosition()
{
    updateBounds();
    Vector2 out;
    Vector2 csize = m_content.max - m_content.min, vsize = m_view.max - m_view.min;
    auto axis = [](float cmin, float vmin, float cs, float vs) {
        // Content that fits has no range to divide by, so the answer is just one end or the other.
        if (cs <= vs)
            return vmin > cmin ? 1.0f : 0.0f;
        // With content at -50..250 and view 0..100 this is 50 / 200 = 0.25. Content pulled past an
        // end gives values outside 0..1.
        return (vmin - cmin) / (cs - vs);
    };
    out.x = axis(m_content.min.x, m_view.min.x, csize.x, vsize.x);
    out.y = axis(m_content.min.y, m_view.min.y, csize.y, vsize.y);
    return out;
}

void ScrollView::set_normalizedPosition(Vector2 p)
{
    if (!Alive(content))
        return;
    updateBounds();
    Vector2 csize = m_content.max - m_content.min, vsize = m_view.max - m_view.min;
    Vector2 pos = content->anchoredPosition();
    float hidden[2] = {csize.x - vsize.x, csize.y - vsize.y};
    // The inverse of normalizedPosition: 0.25 with 200 hidden puts the content's minimum at -50.
    // The value is not clamped, and the velocity is left as it is.
    float want[2] = {m_view.min.x - p.x * hidden[0], m_view.min.y - p.y * hidden[1]};
    float have[2] = {m_content.min.x, m_content.min.y};
    pos.x += want[0] - have[0];
    pos.y += want[1] - have[1];
    setContentPosition(pos);
}

void ScrollView::OnEnable()
{
    m_hasPrev = false;
}

void ScrollView::OnDisable()
{
    m_dragging = false;
    velocity = {};
}

} // namespace engine
