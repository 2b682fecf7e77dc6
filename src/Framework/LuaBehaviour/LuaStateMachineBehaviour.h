#pragma once
// An animator-state behaviour bound to a Lua script: the state's enter, update, exit, move and
// IK steps call the script's "OnStateEnter", "OnStateUpdate", "OnStateExit", "OnStateMove" and
// "OnStateIK" with (animator, state information, layer index); no instance table is passed.
//
// The engine never loads the script: the scripts call AnimatorAwake once the animator is set
// up, which loads `scriptFile` and calls the script's "AnimatorAwake" without arguments. Each
// load makes a new instance table (host keys "luaPath", "luaComponent" = this behaviour and
// the injections) and replaces the previous table and functions, releasing them. Script
// errors propagate to the caller (the animator logs those of state steps). Main thread only.
//
// Behaviour settings (type "LuaStateMachineBehaviour", after RegisterType): "comment",
// "stringParam", "scriptFile", "injections": [{"name": .., "obj": {"$ref": id}}].
#include <functional>
#include <string>
#include <vector>

#include "Framework/LuaBehaviour/Injection.h"
#include "anim/Animator.h"
#include "lua/Lua.h"

namespace tessary {

class LuaStateMachineBehaviour : public engine::StateMachineBehaviour
{
public:
    // The state information travels by value: scripts may keep it past the call.
    using StateCall = std::function<void(engine::Animator*, engine::AnimatorStateInfo, int)>;

    std::string comment;
    std::string stringParam;
    std::vector<Injection> injections;
    std::string scriptFile;

    const lua::Table& scriptEnv() const { return _scriptEnv; }

    // Nothing when scriptFile is empty; else LoadScript(scriptFile), then the script's
    // "AnimatorAwake" when it has one.
    virtual void AnimatorAwake();
    // Nothing when `path` is empty. Throws when the script is missing, fails or returns no
    // table (scriptFile already holds `path` then).
    void LoadScript(const std::string& path);

    void OnStateEnter(engine::Animator* animator, const engine::AnimatorStateInfo& stateInfo, int layerIndex) override;
    void OnStateUpdate(engine::Animator* animator, const engine::AnimatorStateInfo& stateInfo, int layerIndex) override;
    void OnStateExit(engine::Animator* animator, const engine::AnimatorStateInfo& stateInfo, int layerIndex) override;
    void OnStateMove(engine::Animator* animator, const engine::AnimatorStateInfo& stateInfo, int layerIndex) override;
    void OnStateIK(engine::Animator* animator, const engine::AnimatorStateInfo& stateInfo, int layerIndex) override;

    static void RegisterType();

protected:
    lua::Table _scriptEnv;
    StateCall luaOnStateEnter;
    StateCall luaOnStateExit;
    StateCall luaOnStateUpdate;
    StateCall luaOnStateMove;
    StateCall luaOnStateIK;
};

} // namespace tessary
