// Native.DelayAction and Native.DelayActionEnum.
#include "Utils/DelayAction.h"
#include "lua/Lua.h"

namespace {

// Scene files and AddComponent("DelayAction") find the type from the start of the program.
[[maybe_unused]] const bool kDelayActionTypeRegistered = [] {
    tessary::DelayAction::RegisterType();
    return true;
}();

} // namespace

LUA_BINDINGS(DelayAction)
{
    using tessary::DelayAction;
    using tessary::DelayActionEnum;
    lua::Enum<DelayActionEnum>(L, "Native.DelayActionEnum",
        {{"Disable", DelayActionEnum::Disable},
            {"DisactiveGameObject", DelayActionEnum::DisactiveGameObject},
            {"DestroyGameObject", DelayActionEnum::DestroyGameObject}});
    lua::Class<DelayAction, engine::Component>(L, "Native.DelayAction")
        .Field("delayActionEnum", &DelayAction::delayActionEnum)
        .Field("delayTime", &DelayAction::delayTime);
}
