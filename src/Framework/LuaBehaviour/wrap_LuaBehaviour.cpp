/*
 * Exposes LuaBehaviour to scripts as "Native.LuaBehaviour", derived from the engine component
 * binding. The injection lists pass through the table conversions of wrap_Injection.h, and the
 * load, clear and call methods are bound directly to the C++ members. Engine handlers such as
 * Awake and Update are not bound here.
 */
#include "Framework/LuaBehaviour/LuaBehaviour.h"
#include "Framework/LuaBehaviour/wrap_Injection.h"
#include "lua/Lua.h"

LUA_BINDINGS(LuaBehaviour)
{
    using tessary::LuaBehaviour;
    using B = LuaBehaviour;
    // `_scriptEnv` is bound as a field, while `scriptEnv` has a getter only. LoadString's default
    // is given again because a member pointer does not carry C++ default arguments.
    lua::Class<LuaBehaviour, engine::Component>(L, "Native.LuaBehaviour")
        .Field("comment", &LuaBehaviour::comment)
        .Field("stringParam", &LuaBehaviour::stringParam)
        // Read-only copies: a whole list assigned reaches the component.
        .Property(
            "injections",
            [](const B& self) { return lua::ReadOnly(self.injections, "LuaBehaviour.injections"); },
            [](B& self, std::vector<tessary::Injection> v) { self.injections = std::move(v); })
        .Property(
            "injectionStrings",
            [](const B& self) {
                return lua::ReadOnly(self.injectionStrings, "LuaBehaviour.injectionStrings");
            },
            [](B& self, std::vector<tessary::InjectionString> v) {
                // Replaces the vector and does nothing more: a table that is already loaded is not
                // touched.
                self.injectionStrings = std::move(v);
            })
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
