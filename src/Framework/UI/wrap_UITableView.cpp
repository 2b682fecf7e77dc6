// Native.UITableView for the scripts: its settings, enumerations, pointer handlers and
// callbacks (which take the Engine.PointerEvent record).
#include "Framework/UI/UITableView.h"
#include "lua/Lua.h"

// Only the script binding is set up here; this source registers no scene component type. The base
// named in the binding is tessary::LuaBehaviour, not engine::Component, so that class's own
// binding is the one this builds on.
LUA_BINDINGS(UITableView)
{
    using tessary::UITableView;
    using T = UITableView;
    using VF = T::VerticalFillOrder;
    using HF = T::HorizontalFillOrder;
    using HA = T::TableViewHorizontalAlignment;
    using VA = T::TableViewVerticalAlignment;
    // Each Enum call pairs the name a script uses with its enumerator, so an enumerator added in
    // C++ stays unknown to scripts until it is listed here. The two alignments are separate types
    // that both have a Center, and the aliases HA and VA keep them apart. The quoted names are
    // what scripts depend on: renaming a C++ member leaves scripts working as long as its string
    // stays the same. The drag and pointer state, isDragging included, is bound as fields and can
    // be written by scripts, while the handlers beside it are callable as methods.
    lua::Class<T, tessary::LuaBehaviour>(L, "Native.UITableView")
        .Enum<VF>("VerticalFillOrder", {{"TOP_TO_DOWN", VF::TOP_TO_DOWN}, {"BOTTOM_TO_UP", VF::BOTTOM_TO_UP}})
        .Enum<HF>("HorizontalFillOrder",
            {{"LEFT_TO_RIGHT", HF::LEFT_TO_RIGHT}, {"RIGHT_TO_LEFT", HF::RIGHT_TO_LEFT}})
        .Enum<HA>("TableViewHorizontalAlignment", {{"Left", HA::Left}, {"Center", HA::Center}, {"Right", HA::Right}})
        .Enum<VA>("TableViewVerticalAlignment", {{"Top", VA::Top}, {"Center", VA::Center}, {"Buttom", VA::Buttom}})
        .Field("cellItem", &T::cellItem)
        .Field("supportAsync", &T::supportAsync)
        .Field("cellSize", &T::cellSize)
        .Field("adjustItemWidth", &T::adjustItemWidth)
        .Field("adjustItemHeight", &T::adjustItemHeight)
        .Field("startMargin", &T::startMargin)
        .Field("endMargin", &T::endMargin)
        .Field("itemSpace", &T::itemSpace)
        .Field("verticalFillOrder", &T::verticalFillOrder)
        .Field("horizontalFillOrder", &T::horizontalFillOrder)
        .Field("inPieces", &T::inPieces)
        .Field("alignCenterInLastRow", &T::alignCenterInLastRow)
        .Field("alignCenterWhenNotShowFull", &T::alignCenterWhenNotShowFull)
        .Field("horizontalAlignment", &T::horizontalAlignment)
        .Field("verticalAlignment", &T::verticalAlignment)
        .Field("horizontalMargin", &T::horizontalMargin)
        .Field("verticalMargin", &T::verticalMargin)
        .Field("eachPageLength", &T::eachPageLength)
        .Field("useCellAnimationNew", &T::useCellAnimationNew)
        .Field("firstItemDelay", &T::firstItemDelay)
        .Field("itemInterval", &T::itemInterval)
        .Field("cellAnimationName", &T::cellAnimationName)
        .Field("isDragging", &T::isDragging)
        .Field("pointBeginDrag", &T::pointBeginDrag)
        .Field("pointEndDrag", &T::pointEndDrag)
        .Field("pointerUp", &T::pointerUp)
        .Field("pointerDown", &T::pointerDown)
        .Method("showHorizontalAlignment", &T::showHorizontalAlignment)
        .Method("showVerticalAlignment", &T::showVerticalAlignment)
        .Method("OnBeginDrag", &T::OnBeginDrag)
        .Method("OnEndDrag", &T::OnEndDrag)
        .Method("OnPointerDown", &T::OnPointerDown)
        .Method("OnPointerUp", &T::OnPointerUp);
}
