#include "Framework/LuaBehaviour/LuaStateMachineBehaviour.h"
#include "Framework/LuaBehaviour/wrap_Injection.h"
#include "lua/Lua.h"

LUA_BINDINGS(LuaStateMachineBehaviour)
{
    using tessary::LuaStateMachineBehaviour;
    using engine::Animator;
    using engine::AnimatorStateInfo;
    lua::Class<LuaStateMachineBehaviour, engine::StateMachineBehaviour>(L, "Native.LuaStateMachineBehaviour")
        .Field("comment", &LuaStateMachineBehaviour::comment)
        .Field("stringParam", &LuaStateMachineBehaviour::stringParam)
        .Field("injections", &LuaStateMachineBehaviour::injections)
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
