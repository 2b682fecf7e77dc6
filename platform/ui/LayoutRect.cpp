/*
 * Keeps a UI object's local position and size in step with its anchors, pivot and offsets. Every
 * setter stores its value and ends in apply(), which computes the position and size from the
 * parent's rectangle, caches the size and, if size or pivot changed, runs apply() on the child
 * rectangles and then tells the object's UI components. Children read the parent through rect(),
 * so a parent has to hold its new size before they are updated.
 */
#include "ui/LayoutRect.h"

#include "ui/UIBehaviour.h"

namespace engine {

namespace {

Vector2 Mul(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }

} // namespace

// Null when the object has a plain transform or none, so callers test the result before use.
LayoutRect* UIBehaviour::rectTransform() const { return dynamic_cast<LayoutRect*>(transform()); }

void LayoutRect::set_anchorMin(Vector2 v)
{
    m_anchorMin = v;
    apply();
}

void LayoutRect::set_anchorMax(Vector2 v)
{
    m_anchorMax = v;
    apply();
}

void LayoutRect::set_anchoredPosition(Vector2 v)
{
    m_anchoredPosition = v;
    apply();
}

void LayoutRect::set_sizeDelta(Vector2 v)
{
    m_sizeDelta = v;
    apply();
}

void LayoutRect::set_pivot(Vector2 v)
{
    m_pivot = v;
    apply();
}

// With sizeDelta 100, pivot 0.5 and anchoredPosition 0, the offsets are -50 and 50.
Vector2 LayoutRect::offsetMin() const { return m_anchoredPosition - Mul(m_sizeDelta, m_pivot); }

Vector2 LayoutRect::offsetMax() const
{
    return m_anchoredPosition + Mul(m_sizeDelta, Vector2{1 - m_pivot.x, 1 - m_pivot.y});
}

void LayoutRect::set_offsetMin(Vector2 v)
{
    // Moving offsetMin.x from -50 to -30 at size 100 and pivot 0.5 gives d = 20, size 80 and
    // position 10; offsetMax stays at 10 + 40 = 50.
    Vector2 d = v - offsetMin();
    m_sizeDelta = m_sizeDelta - d;
    m_anchoredPosition = m_anchoredPosition + Mul(d, Vector2{1 - m_pivot.x, 1 - m_pivot.y});
    apply();
}

void LayoutRect::set_offsetMax(Vector2 v)
{
    Vector2 d = v - offsetMax();
    m_sizeDelta = m_sizeDelta + d;
    // The position shifts by the pivot's share of the growth, which cancels the move of the
    // lower-left corner.
    m_anchoredPosition = m_anchoredPosition + Mul(d, m_pivot);
    apply();
}

Vector2 LayoutRect::parentSize() const
{
    auto* p = parent() ? parent()->asLayoutRect() : nullptr;
    if (!p)
        return {};
    Rect r = p->rect();
    return {r.width, r.height};
}

Vector2 LayoutRect::parentMin() const
{
    auto* p = parent() ? parent()->asLayoutRect() : nullptr;
    if (!p)
        return {};
    Rect r = p->rect();
    return {r.x, r.y};
}

Rect LayoutRect::rect() const
{
    // Until the first apply() there is no cached size, so it is worked out from the anchors;
    // afterwards the cache answers without walking up the parents.
    Vector2 size = m_applied ? m_size : Mul(parentSize(), m_anchorMax - m_anchorMin) + m_sizeDelta;
    return {-m_pivot.x * size.x, -m_pivot.y * size.y, size.x, size.y};
}

std::array<Vector3, 4> LayoutRect::GetLocalCorners() const
{
    Rect r = rect();
    return {Vector3{r.x, r.y, 0}, Vector3{r.x, r.y + r.height, 0},
        Vector3{r.x + r.width, r.y + r.height, 0}, Vector3{r.x + r.width, r.y, 0}};
}

std::array<Vector3, 4> LayoutRect::GetWorldCorners() const
{
    auto c = GetLocalCorners();
    for (auto& v : c)
        v = TransformPoint(v);
    return c;
}

void LayoutRect::SetSizeWithCurrentAnchors(int axis, float size)
{
    Vector2 ps = parentSize();
    Vector2 sd = m_sizeDelta;
    // Solves the size formula for sizeDelta: in a parent 800 wide with anchors 0 and 1, a size of
    // 300 needs sizeDelta.x = -500. Any axis other than 0 means y.
    if (axis == 0)
        sd.x = size - ps.x * (m_anchorMax.x - m_anchorMin.x);
    else
        sd.y = size - ps.y * (m_anchorMax.y - m_anchorMin.y);
    set_sizeDelta(sd);
}

void LayoutRect::set_localPosition(Vector3 p)
{
    Vector2 ps = parentSize();
    // The point where anchoredPosition 0 would put the pivot. Subtracting it is the inverse of the
    // sum in apply(), which then arrives at the requested x and y.
    Vector2 anchorRef = parentMin() + Mul(ps, m_anchorMin + Mul(m_anchorMax - m_anchorMin, m_pivot));
    m_anchoredPosition = Vector2{p.x, p.y} - anchorRef;
    apply();
    // apply() keeps the old z, so the new one is written separately.
    setLocalPositionRaw({localPosition().x, localPosition().y, p.z});
}

void LayoutRect::apply()
{
    Vector2 ps = parentSize();
    Vector2 size = Mul(ps, m_anchorMax - m_anchorMin) + m_sizeDelta;
    Vector2 pos = parentMin() + Mul(ps, m_anchorMin + Mul(m_anchorMax - m_anchorMin, m_pivot)) +
                  m_anchoredPosition;
    // Written before the early return because a pure move changes the position but not the size.
    setLocalPositionRaw({pos.x, pos.y, localPosition().z});
    // Child positions depend only on this rectangle's size and pivot, so the walk down the tree
    // can end here when both are unchanged.
    if (m_applied && size == m_size && m_pivot == m_appliedPivot)
        return;
    // Must be stored before the loops: each child's apply() reads this size through rect(), and a
    // handler that sets the same values again then stops at the test above.
    m_applied = true;
    m_size = size;
    m_appliedPivot = m_pivot;
    // A resize moves the children that hang on this rectangle's edges.
    for (auto* child : children())
        if (auto* r = child->asLayoutRect())
            r->apply();
    // Walks a copy, since a handler may add or remove components; IsAlive skips those destroyed by
    // an earlier handler.
    if (auto* go = gameObject())
        for (auto& c : std::vector(go->components()))
            if (auto* ui = dynamic_cast<UIBehaviour*>(c.get()); ui && ui->IsAlive())
                ui->OnRectTransformDimensionsChange();
}

} // namespace engine
