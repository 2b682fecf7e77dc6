// Native.UILink for the scripts: the statics `linkAction` (function(id, worldPoint) or nil)
// and `DefaultScriptFile`, the script-mode switch and the up handler; also the scene
// component type "UILink".
#include "Framework/UI/UILink.h"
#include "lua/Lua.h"
#include "ui/Canvas.h"
#include "ui/EventSystem.h"
#include "ui/MeshText.h"

namespace {

[[maybe_unused]] const bool kRegistered = [] {
    tessary::UILink::RegisterType();
    return true;
}();

} // namespace

LUA_BINDINGS(UILink)
{
    using tessary::UILink;
    lua::Class<UILink, tessary::LuaBehaviour>(L, "Native.UILink")
        .StaticField("linkAction", &UILink::linkAction)
        .StaticField("DefaultScriptFile", &UILink::DefaultScriptFile)
        .Field("UseLuaImpl", &UILink::UseLuaImpl)
        .Property("canvas", &UILink::canvas)
        .Property("textComponent", &UILink::textComponent)
        .Method("OnPointerUp", &UILink::OnPointerUp);
}
