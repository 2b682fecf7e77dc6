// Native.AppEvent for the scripts.
#include "Framework/AppEvent/AppEvent.h"
#include "Framework/Singleton/wrap_MonoSingleton.h"

LUA_BINDINGS(AppEvent)
{
    using tessary::AppEvent;
    // SetLuaNetPath only stores the path, which the next Init loads. The luaNetPath property is
    // bound with a getter alone, so scripts change it through SetLuaNetPath.
    tessary::BindMonoSingleton<AppEvent>(L, "Native.AppEvent")
        .Method("SetLuaNetPath", &AppEvent::SetLuaNetPath)
        .Method("ClearLuaFunction", &AppEvent::ClearLuaFunction)
        .Property("luaNetPath", &AppEvent::LuaNetPath)
        .Field("scriptEnv", &AppEvent::scriptEnv);
}
