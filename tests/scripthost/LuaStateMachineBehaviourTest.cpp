// LuaStateMachineBehaviour driven by the animator, and both script-bound components coming
// out of a scene file.
#include "HostEnv.h"
#include "Framework/LuaBehaviour/LuaBehaviour.h"
#include "Framework/LuaBehaviour/LuaStateMachineBehaviour.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "physics2d/Physics2D.h"

using namespace tessary;
using hosttest::HostEnv;

namespace {

const char* kStateScript = R"(
stateRuns = (stateRuns or 0) + 1
local M = {}
local function note(step, animator, info, layer)
  steps[#steps + 1] = step .. ':' .. info.name .. ':' .. layer .. ':' .. tostring(animator == expectedAnimator)
end
function M.AnimatorAwake(...) awakeArgs = select('#', ...) end
function M.OnStateEnter(...) note('enter', ...) end
function M.OnStateUpdate(...) note('update', ...) end
function M.OnStateExit(...) note('exit', ...) end
function M.OnStateMove(...) note('move', ...) end
function M.OnStateIK(animator, info, layer) note('ik', animator, info, layer) keptInfo = info end
return M
)";

class StateScripts : public HostEnv
{
protected:
    void SetUp() override
    {
        HostEnv::SetUp();
        Script("State.lua", kStateScript);
        Script("Nil.lua", "return nil");
        Pack();
        Run("steps = {}");
        engine::Time::set_fixedDeltaTime(100);
    }

    std::string Steps() { return Eval<std::string>("table.concat(steps, ',')"); }
};

} // namespace

TEST_F(StateScripts, AnimatorAwakeLoadsTheScriptAndTheStateStepsCallIt)
{
    auto behaviour = std::make_shared<LuaStateMachineBehaviour>();
    behaviour->scriptFile = "State.lua";
    auto target = engine::GameObject::Create("target");
    behaviour->injections = {{"target", target}};
    auto controller = std::make_shared<engine::AnimatorController>();
    engine::AnimatorState state;
    state.name = "Attack";
    state.clip.length = 0.5f;
    state.behaviours = {behaviour};
    engine::AnimatorLayer layer;
    layer.name = "Arms";
    layer.ikPass = true;
    layer.states = {state};
    controller->layers = {engine::AnimatorLayer{}, layer};

    auto animator = engine::GameObject::Create("hero")->AddComponent<engine::Animator>();
    animator->applyRootMotion = true;
    animator->set_runtimeAnimatorController(controller);
    State().Set("expectedAnimator", animator.get());

    // Nothing is loaded until the scripts call AnimatorAwake.
    Step();
    EXPECT_EQ(Steps(), "");
    EXPECT_TRUE(behaviour->scriptEnv().isNil());

    behaviour->AnimatorAwake();
    EXPECT_EQ(Eval<int>("awakeArgs"), 0);
    lua::Table self = behaviour->scriptEnv();
    EXPECT_EQ(self.get<std::string>("luaPath"), "State.lua");
    EXPECT_EQ(self.get<LuaStateMachineBehaviour*>("luaComponent"), behaviour.get());
    EXPECT_EQ(self.get<engine::GameObject*>("target"), target.get());
    EXPECT_TRUE(self.rawGet<lua::Ref>("gameObject").isNil());
    EXPECT_TRUE(self.rawGet<lua::Ref>("transform").isNil());

    Step(1, 0.25f);
    animator->Play("Attack", 1);
    Step(1, 0.25f);
    EXPECT_EQ(Steps(), "update:Attack:1:true,move:Attack:1:true,ik:Attack:1:true,"
                       "exit:Attack:1:true,enter:Attack:1:true,update:Attack:1:true,move:Attack:1:true,"
                       "ik:Attack:1:true");
    // The state information is the script's own copy.
    EXPECT_EQ(Eval<std::string>("keptInfo.name"), "Attack");
    EXPECT_FLOAT_EQ(Eval<float>("keptInfo.normalizedTime"), 0.5f);
    EXPECT_TRUE(Eval<bool>("keptInfo:IsName('Arms.Attack')"));
}

TEST_F(StateScripts, EachAwakeMakesANewTableOfTheOneModuleAndReleasesTheOld)
{
    auto behaviour = std::make_shared<LuaStateMachineBehaviour>();
    behaviour->scriptFile = "State.lua";
    behaviour->AnimatorAwake();
    lua::Table first = behaviour->scriptEnv();
    const int64_t refs = State().stats().liveRefs;
    behaviour->AnimatorAwake();
    lua::Table second = behaviour->scriptEnv();
    EXPECT_EQ(Eval<int>("stateRuns"), 1);
    EXPECT_FALSE(first == second);
    EXPECT_TRUE(first.metatable() == second.metatable());
    EXPECT_EQ(State().stats().liveRefs, refs + 1) << "only the test's extra handle";

    // Empty paths do nothing; a script without a table is an error, the path is kept.
    behaviour->LoadScript("");
    EXPECT_EQ(behaviour->scriptFile, "State.lua");
    EXPECT_THROW(behaviour->LoadScript("Nil.lua"), std::runtime_error);
    EXPECT_EQ(behaviour->scriptFile, "Nil.lua");
    EXPECT_TRUE(behaviour->scriptEnv().isNil());
    LuaStateMachineBehaviour empty;
    empty.AnimatorAwake();
    EXPECT_TRUE(empty.scriptEnv().isNil());
}

TEST_F(StateScripts, SceneFilesBuildBothComponentsWithTheirInjections)
{
    Script("Hero.lua", "local M = {}\n"
                       "function M.Awake(self) heroWeapon = self.weapon heroTitle = self.title end\n"
                       "function M.OnAnimatorEvent(self, e) heroEvent = e end\n"
                       "return M\n");
    Pack();
    AssetBundleManager::Instance()->Dispose();
    LuaBehaviour::RegisterType();
    LuaStateMachineBehaviour::RegisterType();
    engine::Animator::RegisterType();
    engine::Physics2D::RegisterTypes();
    hosttest::WriteFile(dir.path() / "scenes" / "Battle.json", R"({"objects": [
      {"id": 1, "name": "Hero", "components": [
        {"type": "Collider2D", "settings": {"isTrigger": true, "size": {"x": 2, "y": 3}}},
        {"type": "LuaBehaviour", "settings": {"scriptFile": "Hero.lua", "stringParam": "p", "comment": "c",
          "injections": [{"name": "weapon", "obj": {"$ref": 2}}],
          "injectionStrings": [{"name": "title", "value": "Sir"}]}},
        {"type": "Animator", "settings": {"applyRootMotion": true, "controller": {"layers": [
          {"name": "Base Layer", "states": [{"name": "Swing",
            "clip": {"length": 1, "events": [{"time": 0.1, "functionName": "OnAnimatorEvent", "stringParameter": "Hit"}]},
            "behaviours": [{"type": "LuaStateMachineBehaviour",
                            "settings": {"scriptFile": "State.lua", "injections": [{"name": "weapon", "obj": {"$ref": 2}}]}}]}]}]}}}]},
      {"id": 2, "name": "Sword"}]})");
    engine::SceneManager::LoadScene("Battle");
    auto hero = engine::GameObject::Find("Hero");
    ASSERT_TRUE(hero);
    EXPECT_EQ(Eval<engine::GameObject*>("heroWeapon"), engine::GameObject::Find("Sword").get());
    EXPECT_EQ(Eval<std::string>("heroTitle"), "Sir");
    auto collider = hero->GetComponent<engine::Collider2D>();
    ASSERT_TRUE(collider);
    EXPECT_TRUE(collider->isTrigger);
    EXPECT_EQ(collider->size, (engine::Vector2{2, 3}));
    auto lb = hero->GetComponent<LuaBehaviour>();
    EXPECT_EQ(lb->stringParam, "p");
    EXPECT_EQ(lb->comment, "c");

    auto animator = hero->GetComponent<engine::Animator>();
    ASSERT_TRUE(animator);
    EXPECT_TRUE(animator->applyRootMotion);
    auto behaviours = animator->GetBehaviours<LuaStateMachineBehaviour>();
    ASSERT_EQ(behaviours.size(), 1u);
    EXPECT_EQ(behaviours[0]->injections.at(0).obj, engine::GameObject::Find("Sword"));
    State().Set("smb", behaviours[0].get());
    State().Set("expectedAnimator", animator.get());
    Run("smb:AnimatorAwake()");
    Step(1, 0.2f);
    EXPECT_EQ(Eval<std::string>("heroEvent"), "Hit");
    EXPECT_EQ(Steps(), "enter:Swing:0:true,update:Swing:0:true,move:Swing:0:true");
}
