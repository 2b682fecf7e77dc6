// Native.CarouselView for the scripts (also the scene component type "CarouselView"); its
// callbacks and RefreshItemsUI take Lua functions.
#include "Framework/UI/CarouselView.h"
#include "lua/Lua.h"
#include "ui/LayoutRect.h"
#include "ui/Selectable.h"

namespace {

// Registration happens during static initialisation, through the lambda's side effect; the stored
// value is never read, hence maybe_unused.
[[maybe_unused]] const bool kRegistered = [] {
    tessary::CarouselView::RegisterType();
    return true;
}();

} // namespace

LUA_BINDINGS(CarouselView)
{
    using tessary::CarouselView;
    using D = CarouselView::DragDirection;
    // The quoted names are what scripts look up, so spellings such as autoScrollInteral,
    // onCreatItem and UpdateCellInCaroselView must stay as they are or existing scripts lose those
    // members. The cells, pageIndex and isPause properties have no setter; Pause and Resume are
    // bound as methods instead. RefreshItemsUI goes through a lambda whose parameter is a CellCall
    // value, the type a Lua function is converted to before the call. The drag handlers are bound
    // too, so a script can call them itself.
    lua::Class<CarouselView, engine::Component>(L, "Native.CarouselView")
        .Enum<D>("DragDirection", {{"Left", D::Left}, {"Right", D::Right}})
        .Field("itemCount", &CarouselView::itemCount)
        .Field("ItemSpacing", &CarouselView::ItemSpacing)
        .Field("autoScrollInteral", &CarouselView::autoScrollInteral)
        .Field("dragDirection", &CarouselView::dragDirection)
        .Field("onUpdateItem", &CarouselView::onUpdateItem)
        .Field("onPageChanged", &CarouselView::onPageChanged)
        .Field("onCreatItem", &CarouselView::onCreatItem)
        .Field("toggleList", &CarouselView::toggleList)
        .Field("togleItem", &CarouselView::togleItem)
        // Authored in screens; scripts that build a carousel set it before its first frame.
        .Field("cellPrefab", &CarouselView::cellPrefab)
        .Property("cells", [](const CarouselView& c) { return c.cells(); })
        .Property("pageIndex", [](const CarouselView& c) { return c.pageIndex(); })
        .Property("isPause", [](const CarouselView& c) { return c.paused(); })
        .Method("ReloadData", &CarouselView::ReloadData)
        .Method("CellsInitialSetup", &CarouselView::CellsInitialSetup)
        .Method("RefreshItemsUI",
            [](CarouselView& c, CarouselView::CellCall action) { c.RefreshItemsUI(action); })
        .Method("UpdateCellInCaroselView", &CarouselView::UpdateCellInCaroselView)
        .Method("OnViewScroll", &CarouselView::OnViewScroll)
        .Method("Pause", &CarouselView::Pause)
        .Method("Resume", &CarouselView::Resume)
        .Method("OnBeginDrag", &CarouselView::OnBeginDrag)
        .Method("OnDrag", &CarouselView::OnDrag)
        .Method("OnEndDrag", &CarouselView::OnEndDrag);
}
