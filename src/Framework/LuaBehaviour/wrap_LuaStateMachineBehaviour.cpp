/*
 * Exposes LuaStateMachineBehaviour to scripts as "Native.LuaStateMachineBehaviour". Binding
 * AnimatorAwake matters most, as a script's call to it is what loads the behaviour's own script.
 */
#include "Framework/LuaBehaviour/LuaStateMachineBehaviour.h"
#include "Framework/LuaBehaviour/wrap_Injection.h"
#include "lua/Lua.h"

LUA_BINDINGS(LuaStateMachineBehaviour)
{
    using tessary::LuaStateMachineBehaviour;
    using engine::Animator;
    using engine::AnimatorStateInfo;
    using S = LuaStateMachineBehaviour;
    // `_scriptEnv` is protected in this class, so scripts reach the table through the `scriptEnv`
    // getter alone. AnimatorAwake and the state steps are virtual, so a call through these member
    // pointers runs a subclass's override. A state step called from Lua forwards to the cached
    // script function just as one from the animator does.
    lua::Class<LuaStateMachineBehaviour, engine::StateMachineBehaviour>(L, "Native.LuaStateMachineBehaviour")
        .Field("comment", &LuaStateMachineBehaviour::comment)
        .Field("stringParam", &LuaStateMachineBehaviour::stringParam)
        // A read-only copy: a whole list assigned reaches the component.
        .Property(
            "injections",
            [](const S& self) {
                return lua::ReadOnly(self.injections, "LuaStateMachineBehaviour.injections");
            },
            [](S& self, std::vector<tessary::Injection> v) { self.injections = std::move(v); })
        .Field("scriptFile", &LuaStateMachineBehaviour::scriptFile)
        .Property("scriptEnv", [](const LuaStateMachineBehaviour& self) { return self.scriptEnv(); })
        .Method("AnimatorAwake", &LuaStateMachineBehaviour::AnimatorAwake)
        .Method("LoadScript", &LuaStateMachineBehaviour::LoadScript)
        .Method("OnStateEnter", &LuaStateMachineBehaviour::OnStateEnter)
        .Method("OnStateUpdate", &LuaStateMachineBehaviour::OnStateUpdate)
        .Method("OnStateExit", &LuaStateMachineBehaviour::OnStateExit)
        .Method("OnStateMove", &LuaStateMachineBehaviour::OnStateMove)
        .Method("OnStateIK", &LuaStateMachineBehaviour::OnStateIK);
}
