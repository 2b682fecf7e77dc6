// Layout rectangles for the scripts: Engine.LayoutRect (a transform), Engine.RectUtility,
// Engine.Layout. The scene types of the UI layer register here as well (see UITypes.h), so
// AddComponent finds them by class from the start of the program.
#include "lua/Lua.h"
#include "render/Camera.h"
#include "ui/LayoutRect.h"
#include "ui/RectUtility.h"
#include "ui/UITypes.h"
#include "ui/UIWorld.h"

namespace {

// Registers the UI scene types during static initialisation, then binds layout rectangles,
// screen-point helpers and the layout counter to Lua. The registration hangs on the initialiser of
// a constant, so it needs no caller, but it runs before main's body can prepare anything for it.
// The bindings mostly forward to C++ and reshape results that Lua cannot take as they are.
[[maybe_unused]] const bool kUiTypesRegistered = [] {
    engine::RegisterUITypes();
    // The value has no meaning; it only gives the constant something to be initialised with.
    return true;
}();

} // namespace

LUA_BINDINGS(LayoutRect)
{
    using namespace engine;
    lua::Class<LayoutRect, Transform>(L, "Engine.LayoutRect")
        .Property("anchorMin", &LayoutRect::anchorMin, &LayoutRect::set_anchorMin)
        .Property("anchorMax", &LayoutRect::anchorMax, &LayoutRect::set_anchorMax)
        .Property("anchoredPosition", &LayoutRect::anchoredPosition, &LayoutRect::set_anchoredPosition)
        .Property("sizeDelta", &LayoutRect::sizeDelta, &LayoutRect::set_sizeDelta)
        .Property("pivot", &LayoutRect::pivot, &LayoutRect::set_pivot)
        .Property("offsetMin", &LayoutRect::offsetMin, &LayoutRect::set_offsetMin)
        .Property("offsetMax", &LayoutRect::offsetMax, &LayoutRect::set_offsetMax)
        .Property("rect", &LayoutRect::rect)
        .Method("GetWorldCorners",
            [](const LayoutRect& r) {
                // Held in a local so that begin and end come from the same object; the corners are
                // then copied into a vector, which the script gets as a list.
                auto c = r.GetWorldCorners();
                return std::vector<Vector3>(c.begin(), c.end());
            })
        .Method("GetLocalCorners",
            [](const LayoutRect& r) {
                auto c = r.GetLocalCorners();
                return std::vector<Vector3>(c.begin(), c.end());
            })
        .Method("SetSizeWithCurrentAnchors", &LayoutRect::SetSizeWithCurrentAnchors);

    // Out parameters come back as extra results: ok, point = ...
    lua::Class<RectUtility>(L, "Engine.RectUtility")
        .Static("ScreenPointToLocalPointInRectangle",
            [](const LayoutRect& rect, Vector2 screen, const Camera* cam, Vector2& local) {
                return RectUtility::ScreenPointToLocalPointInRectangle(rect, screen, cam, local);
            })
        .Static("ScreenPointToWorldPointInRectangle",
            [](const LayoutRect& rect, Vector2 screen, const Camera* cam, Vector3& world) {
                return RectUtility::ScreenPointToWorldPointInRectangle(rect, screen, cam, world);
            })
        .Static("RectangleContainsScreenPoint",
            [](const LayoutRect& rect, Vector2 screen, const Camera* cam) {
                // No output parameter here, so the script gets a single boolean.
                return RectUtility::RectangleContainsScreenPoint(rect, screen, cam);
            })
        .Static("WorldToScreenPoint", &RectUtility::WorldToScreenPoint);

    // ForceRebuildImmediate does nothing but raise the counter that rebuildCount reads, so two
    // calls raise it by 2 and no rectangle changes.
    lua::Class<Layout>(L, "Engine.Layout")
        .Static("ForceRebuildImmediate", &Layout::ForceRebuildImmediate)
        .StaticProperty("rebuildCount", &Layout::rebuildCount);
}
