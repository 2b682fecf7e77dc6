/*
 * Exposes the Lua host to scripts as Native.XLuaManager. Scripts reach the host through the static
 * Instance property, and the calls then run on that one object. Member functions with a single
 * signature are bound directly; the overloaded ones go through lambdas that fix the argument
 * types, two of them generated per owner class by the templates here.
 */
#include "Framework/LuaBehaviour/LuaBehaviour.h"
#include "Framework/LuaBehaviour/LuaStateMachineBehaviour.h"
#include "Framework/LuaBehaviour/wrap_Injection.h"
#include "ScriptHost/XLuaManager.h"
#include "lua/Lua.h"

namespace {

using tessary::Injection;
using tessary::InjectionString;
using tessary::XLuaManager;
using Injections = std::optional<std::vector<Injection>>;
using InjectionStrings = std::optional<std::vector<InjectionString>>;

// One overload per owner class, so a proxy of any of them is accepted whether or not its
// engine base classes are bound.
template <class Owner>
auto LoadScriptFor()
{
    return [](XLuaManager& self, Owner* owner, const std::string& luaPath, Injections injections,
               InjectionStrings injectionStrings) {
        // The pointers refer to the lambda's own parameters, so they are valid during this call
        // only. A missing list becomes null, which LoadScript skips; an empty list still arrives
        // as a list.
        return self.LoadScript(owner, luaPath, injections ? &*injections : nullptr,
            injectionStrings ? &*injectionStrings : nullptr);
    };
}

template <class Owner>
auto ExecuteTextFor()
{
    // The Owner pointer as third argument selects the overload that runs script text, not the one
    // that looks up a file.
    return [](XLuaManager& self, const std::string& text, const std::string& name, Owner* owner) {
        return self.ExecuteScript(text, name, owner);
    };
}

} // namespace

LUA_BINDINGS(XLuaManager)
{
    lua::Class<XLuaManager, engine::Component>(L, "Native.XLuaManager")
        .Constant("LUA_SCRIPT_PATH_BASE", std::string(XLuaManager::LUA_SCRIPT_PATH_BASE))
        .Constant("LUA_JIT_PATH", std::string(XLuaManager::LUA_JIT_PATH))
        .StaticProperty("Instance", [] { return XLuaManager::Instance(); })
        .Method("Init", &XLuaManager::Init)
        .Method("Dispose", &XLuaManager::Dispose)
        .Method("getLuaScriptByte", &XLuaManager::getLuaScriptByte)
        .Method("customLoader", &XLuaManager::customLoader)
        .Method("LoadScript", LoadScriptFor<tessary::LuaBehaviour>())
        .Method("LoadScript", LoadScriptFor<tessary::LuaStateMachineBehaviour>())
        .Method("LoadScript", LoadScriptFor<engine::Object>())
        .Method("ExecuteScript",
            [](XLuaManager& self, const std::string& scriptName, bool isGlobal, const lua::Ref& thisObject) {
                // The first string is a script file to look up here, whereas the text variants
                // below take the source itself.
                self.ExecuteScript(scriptName, isGlobal, thisObject);
            })
        .Method("ExecuteScript", ExecuteTextFor<tessary::LuaBehaviour>())
        .Method("ExecuteScript", ExecuteTextFor<engine::Object>())
        .Method("DoString", &XLuaManager::DoString)
        .Method("GetGlobal",
            [](const XLuaManager& self, const lua::Ref& key) {
                // Asking for a lua::Ref accepts a global of whatever Lua type. A nil global or a
                // missing state gives a default-made Ref.
                lua::Ref value;
                self.GetGlobal(key, value);
                return value;
            })
        .Method("LoadLuaFile", &XLuaManager::LoadLuaFile)
        .Method("GetLuaEnv", [](XLuaManager& self) { return self.GetLuaEnv() ? self.GetLuaEnv()->Globals() : lua::Table(); })
        .Method("ClearDelegateBridges", &XLuaManager::ClearDelegateBridges)
        .Method("TestHotFix", &XLuaManager::TestHotFix);
}
