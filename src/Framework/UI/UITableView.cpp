/*
 * Supplies the native side of a scripted table view: the script name is settled on waking, and
 * pointer events go to optional callbacks that receive the event's address.
 */
#include "Framework/UI/UITableView.h"

#include "ui/Selectable.h"

namespace tessary {

void UITableView::Awake()
{
    // An authored script name wins; the default is filled in before the base Awake runs, so the
    // base starts with the final name.
    if (scriptFile.empty())
        scriptFile = GetDefaultLuaScript();
    LuaBehaviour::Awake();
}

void UITableView::RequiredComponents(std::vector<engine::RequiredComponent>& out) const
{
    Require<engine::ScrollView>(out);
}

bool UITableView::showHorizontalAlignment() const
{
    auto scroll = gameObject() ? gameObject()->GetComponent<engine::ScrollView>() : nullptr;
    return inPieces > 1 && scroll && scroll->vertical;
}

bool UITableView::showVerticalAlignment() const
{
    auto scroll = gameObject() ? gameObject()->GetComponent<engine::ScrollView>() : nullptr;
    return inPieces > 1 && scroll && scroll->horizontal;
}

void UITableView::OnBeginDrag(engine::PointerEvent& e)
{
    // Updated before the callback, so the script already reads the new drag state.
    isDragging = true;
    if (pointBeginDrag)
        pointBeginDrag(&e);
}

void UITableView::OnEndDrag(engine::PointerEvent& e)
{
    isDragging = false;
    if (pointEndDrag)
        pointEndDrag(&e);
}

void UITableView::OnPointerDown(engine::PointerEvent& e)
{
    if (pointerDown)
        pointerDown(&e);
}

void UITableView::OnPointerUp(engine::PointerEvent& e)
{
    if (pointerUp)
        pointerUp(&e);
}

} // namespace tessary
