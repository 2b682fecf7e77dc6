// Native.UITabButton, Native.OnlyShowInHighQuality, Native.UISwallowTouch,
// Native.LazyLoadNode and Native.UISpineAsync for the scripts.
#include "Framework/UI/ScriptBoundWidgets.h"
#include "Framework/UI/ScriptWidgetTypes.h"
#include "lua/Lua.h"

namespace {

// One call covers the scene types, made while this file's statics are initialised and separately
// from the Lua bindings below.
[[maybe_unused]] const bool kRegistered = [] {
    tessary::RegisterScriptWidgetTypes();
    return true;
}();

} // namespace

LUA_BINDINGS(ScriptBoundWidgets)
{
    using namespace tessary;
    // Each class here names LuaBehaviour as its base, so only the members a widget adds are
    // listed.
    lua::Class<UITabButton, LuaBehaviour>(L, "Native.UITabButton")
        .Field("useTabButtonPrefab", &UITabButton::useTabButtonPrefab)
        .Field("listTabButton", &UITabButton::listTabButton)
        .Field("prefabTabButton", &UITabButton::prefabTabButton)
        .Field("tabButtonRoot", &UITabButton::tabButtonRoot)
        .Field("defaultPageIndex", &UITabButton::defaultPageIndex);
    // Adds no members of its own; the binding gives scripts the type's name.
    lua::Class<OnlyShowInHighQuality, LuaBehaviour>(L, "Native.OnlyShowInHighQuality");
    // DefaultScriptFile is a static, so assigning it from a script affects the class as a whole
    // and not one widget.
    lua::Class<UISwallowTouch, LuaBehaviour>(L, "Native.UISwallowTouch")
        .StaticField("DefaultScriptFile", &UISwallowTouch::DefaultScriptFile);
    lua::Class<LazyLoadNode, LuaBehaviour>(L, "Native.LazyLoadNode")
        .Field("isUsePath", &LazyLoadNode::isUsePath)
        .Field("loadPrefab", &LazyLoadNode::loadPrefab)
        .Field("loadPath", &LazyLoadNode::loadPath)
        .Field("useManual", &LazyLoadNode::useManual);
    lua::Class<UISpineAsync, LuaBehaviour>(L, "Native.UISpineAsync")
        .Field("dataPath", &UISpineAsync::dataPath)
        .Field("mtPath", &UISpineAsync::mtPath);
}
