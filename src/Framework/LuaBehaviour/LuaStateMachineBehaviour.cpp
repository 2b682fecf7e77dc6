/*
 * Turns an animator's state steps into calls of functions held by a Lua instance table. LoadScript
 * asks the script host for the table and caches five functions from it, and each state handler
 * calls its cached function or does nothing when that is empty. AnimatorAwake loads by way of
 * LoadScript, and RegisterType tells the animator how to create the behaviour and fill it from
 * settings.
 */
#include "Framework/LuaBehaviour/LuaStateMachineBehaviour.h"

#include <stdexcept>

#include "Framework/LuaBehaviour/LuaBehaviour.h"
#include "ScriptHost/XLuaManager.h"

namespace tessary {

namespace {

// Tests the type before converting, so a missing name or a value that is no function gives an
// empty StateCall, which the handlers skip.
LuaStateMachineBehaviour::StateCall Lookup(const lua::Table& t, const char* name)
{
    lua::Ref v = t.get<lua::Ref>(name);
    return v.type() == LUA_TFUNCTION ? v.as<LuaStateMachineBehaviour::StateCall>()
                                     : LuaStateMachineBehaviour::StateCall{};
}

} // namespace

void LuaStateMachineBehaviour::AnimatorAwake()
{
    if (scriptFile.empty())
        return;
    LoadScript(scriptFile);
    // Read from the fresh table on each call and not cached, as it runs once per load.
    lua::Ref awake = _scriptEnv.get<lua::Ref>("AnimatorAwake");
    if (awake.type() == LUA_TFUNCTION)
        awake.as<lua::Function>().call();
}

void LuaStateMachineBehaviour::LoadScript(const std::string& path)
{
    if (path.empty())
        return;
    // AnimatorAwake passes scriptFile itself, so this can be a self-assignment, which std::string
    // allows.
    scriptFile = path;
    // The previous table and functions are released before the new load, on every path.
    _scriptEnv = lua::Table();
    luaOnStateEnter = nullptr;
    luaOnStateExit = nullptr;
    luaOnStateUpdate = nullptr;
    luaOnStateMove = nullptr;
    luaOnStateIK = nullptr;
    lua::Table self = XLuaManager::InstanceFor(this)->LoadScript(this, scriptFile, &injections, nullptr);
    if (self.isNil())
        throw std::runtime_error("LuaStateMachineBehaviour: the script '" + path + "' returned no table");
    // Reached only with a table: when the host throws or returns nil, the five functions stay
    // empty and later state steps do nothing.
    _scriptEnv = std::move(self);
    luaOnStateEnter = Lookup(_scriptEnv, "OnStateEnter");
    luaOnStateExit = Lookup(_scriptEnv, "OnStateExit");
    luaOnStateUpdate = Lookup(_scriptEnv, "OnStateUpdate");
    luaOnStateMove = Lookup(_scriptEnv, "OnStateMove");
    luaOnStateIK = Lookup(_scriptEnv, "OnStateIK");
}

void LuaStateMachineBehaviour::OnStateEnter(engine::Animator* animator,
    const engine::AnimatorStateInfo& stateInfo, int layerIndex)
{
    if (luaOnStateEnter)
        luaOnStateEnter(animator, stateInfo, layerIndex);
}

void LuaStateMachineBehaviour::OnStateUpdate(engine::Animator* animator,
    const engine::AnimatorStateInfo& stateInfo, int layerIndex)
{
    if (luaOnStateUpdate)
        luaOnStateUpdate(animator, stateInfo, layerIndex);
}

void LuaStateMachineBehaviour::OnStateExit(engine::Animator* animator,
    const engine::AnimatorStateInfo& stateInfo, int layerIndex)
{
    if (luaOnStateExit)
        luaOnStateExit(animator, stateInfo, layerIndex);
}

void LuaStateMachineBehaviour::OnStateMove(engine::Animator* animator,
    const engine::AnimatorStateInfo& stateInfo, int layerIndex)
{
    if (luaOnStateMove)
        luaOnStateMove(animator, stateInfo, layerIndex);
}

void LuaStateMachineBehaviour::OnStateIK(engine::Animator* animator,
    const engine::AnimatorStateInfo& stateInfo, int layerIndex)
{
    if (luaOnStateIK)
        luaOnStateIK(animator, stateInfo, layerIndex);
}

void LuaStateMachineBehaviour::RegisterType()
{
    engine::StateMachineBehaviourType type;
    type.name = "LuaStateMachineBehaviour";
    type.create = [] { return std::make_shared<LuaStateMachineBehaviour>(); };
    type.applySettings = [](engine::StateMachineBehaviour& b, const nlohmann::ordered_json& s,
                             const engine::SceneRefResolver& resolve) {
        // The cast relies on `create` above making this very type.
        auto& self = static_cast<LuaStateMachineBehaviour&>(b);
        if (!s.is_object())
            return;
        // An absent key gives an empty string, replacing what the field held; settings that are no
        // object leave the fields as they are.
        self.comment = s.value("comment", std::string());
        self.stringParam = s.value("stringParam", std::string());
        self.scriptFile = s.value("scriptFile", std::string());
        self.injections = LuaBehaviour::ReadInjections(s, resolve);
    };
    engine::Animator::RegisterBehaviourType(std::move(type));
}

} // namespace tessary
