// Native.UIMatchContentSize for the scripts (also the scene component type
// "UIMatchContentSize"). `ignoreTransforms` reads as nil while absent.
#include "Framework/UI/UIMatchContentSize.h"
#include "lua/Lua.h"
#include "render/Camera.h"
#include "ui/Canvas.h"
#include "ui/LayoutRect.h"

namespace {

// Initialising this constant is what calls RegisterType, so the component type gets registered as
// a side effect of static initialisation. Nothing here reads the value, hence maybe_unused.
[[maybe_unused]] const bool kRegistered = [] {
    tessary::UIMatchContentSize::RegisterType();
    return true;
}();

} // namespace

LUA_BINDINGS(UIMatchContentSize)
{
    using tessary::UIMatchContentSize;
    // Each Field receives a pointer to a data member, so no setter named here can react when a
    // script writes one; RebuildLayout and MarkBuildLayoutDirty are bound as separate calls.
    lua::Class<UIMatchContentSize, engine::Component>(L, "Native.UIMatchContentSize")
        .Field("padding", &UIMatchContentSize::padding)
        .Field("matchTarget", &UIMatchContentSize::matchTarget)
        .Field("ignoreTransforms", &UIMatchContentSize::ignoreTransforms)
        .Field("matchWidth", &UIMatchContentSize::matchWidth)
        .Field("matchHeight", &UIMatchContentSize::matchHeight)
        .Method("RebuildLayout", &UIMatchContentSize::RebuildLayout)
        .Method("CalculateSizeDelta", &UIMatchContentSize::CalculateSizeDelta)
        .Method("MarkBuildLayoutDirty", &UIMatchContentSize::MarkBuildLayoutDirty)
        .Method("DoTest", &UIMatchContentSize::DoTest);
}
