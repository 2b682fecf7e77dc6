#include "Framework/LuaBehaviour/LuaBehaviour.h"
#include "Framework/LuaBehaviour/wrap_Injection.h"
#include "lua/Lua.h"

LUA_BINDINGS(LuaBehaviour)
{
    using tessary::LuaBehaviour;
    lua::Class<LuaBehaviour, engine::Component>(L, "Native.LuaBehaviour")
        .Field("comment", &LuaBehaviour::comment)
        .Field("stringParam", &LuaBehaviour::stringParam)
        .Field("injections", &LuaBehaviour::injections)
        .Field("injectionStrings", &LuaBehaviour::injectionStrings)
        .Field("scriptFile", &LuaBehaviour::scriptFile)
        .Field("_scriptEnv", &LuaBehaviour::_scriptEnv)
        .Property("scriptEnv", [](const LuaBehaviour& self) { return self.scriptEnv(); })
        .Method("GetDefaultLuaScript", &LuaBehaviour::GetDefaultLuaScript)
        .Method("ClearScriptEnv", &LuaBehaviour::ClearScriptEnv)
        .Method("LoadScript", &LuaBehaviour::LoadScript)
        .Method("ManualLoadScript", &LuaBehaviour::ManualLoadScript)
        .Method("LoadString", &LuaBehaviour::LoadString, lua::Defaults(std::string()))
        .Method("ReloadLuaFunction", &LuaBehaviour::ReloadLuaFunction)
        .Method("DestroySelf", &LuaBehaviour::DestroySelf)
        .Method("CallLuaMethod", &LuaBehaviour::CallLuaMethod)
        .Method("OnAnimatorEvent", &LuaBehaviour::OnAnimatorEvent);
}
