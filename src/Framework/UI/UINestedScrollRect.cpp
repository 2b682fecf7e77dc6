/*
 * Passes drag events from an inner scroll view's object on to an enclosing scroll view. Begin-drag
 * picks the receiver and stores it weakly, and the drag and end-drag handlers reuse it until the
 * next gesture.
 */
#include "Framework/UI/UINestedScrollRect.h"

#include <cmath>

#include "ui/Selectable.h"

namespace tessary {

engine::ScrollView* UINestedScrollRect::parentScollRect() const
{
    auto s = m_parent.lock();
    return s && s->IsAlive() && s->gameObject() ? s.get() : nullptr;
}

void UINestedScrollRect::OnBeginDrag(engine::PointerEvent& e)
{
    engine::Transform* t = transform();
    engine::Transform* up = t ? t->parent() : nullptr;
    // Starts one level up because this object carries a scroll view itself.
    m_parent = up ? up->GetComponentInParent<engine::ScrollView>() : nullptr;
    if (auto* s = parentScollRect())
        s->OnBeginDrag(e);
}

void UINestedScrollRect::OnDrag(engine::PointerEvent& e)
{
    auto* s = parentScollRect();
    if (!s)
        return;
    // Compared per event, so one gesture can be forwarded in part: (2, -7) reaches a vertical
    // parent, (7, 2) doesn't, and an exact diagonal such as (5, 5) reaches none.
    const float dx = std::fabs(e.delta.x), dy = std::fabs(e.delta.y);
    if ((s->vertical && dy > dx) || (s->horizontal && dx > dy))
        s->OnDrag(e);
}

void UINestedScrollRect::OnEndDrag(engine::PointerEvent& e)
{
    if (auto* s = parentScollRect())
        s->OnEndDrag(e);
}

void UINestedScrollRect::RequiredComponents(std::vector<engine::RequiredComponent>& out) const
{
    UIBehaviour::RequiredComponents(out);
    Require<engine::ScrollView>(out);
}

} // namespace tessary
