// LuaBehaviour over packed scripts: the engine's callback order reaching the script, the
// instance table's keys, events, teardown and its refs, reloads and script errors.
#include "HostEnv.h"
#include "Framework/LuaBehaviour/LuaBehaviour.h"
#include "anim/Animator.h"
#include "engine/Time.h"
#include "physics2d/Physics2D.h"

using namespace tessary;
using hosttest::HostEnv;

namespace {

// Every callback of the protocol appends its name (and its extra argument) to `calls`.
const char* kRecorder = R"(
local M = {}
local function note(what) calls[#calls + 1] = what end
function M.Awake(self)
  calls = calls or {}
  note('Awake')
  awakeSaw = { target = self.target == expectedTarget, label = self.label, own = self.gameObject == expectedOwn,
               behaviour = self.luaBehaviour ~= nil, transform = self.transform ~= nil, path = self.luaPath }
end
function M.OnEnable(self) note('OnEnable') end
function M.Start(self) note('Start') end
function M.Update(self) note('Update') end
function M.FixedUpdate(self) note('FixedUpdate') end
function M.LateUpdate(self) note('LateUpdate') end
function M.OnDisable(self) note('OnDisable') end
function M.OnDestroy(self) note('OnDestroy') end
function M.OnTriggerEnter2D(self, other) note('Enter:' .. tostring(other == expectedOther)) end
function M.OnTriggerStay2D(self, other) note('Stay:' .. tostring(other == expectedOther)) end
function M.OnTriggerExit2D(self, other) note('Exit:' .. tostring(other == expectedOther)) end
function M.OnParticleCollision(self, other) note('Particle:' .. tostring(other == expectedOther)) end
function M.OnAnimatorEvent(self, name) note('Event:' .. name) end
function M.Ping(self, value) note('Ping:' .. tostring(value)) end
return M
)";

class Behaviours : public HostEnv
{
protected:
    void SetUp() override
    {
        HostEnv::SetUp();
        Script("Recorder.lua", kRecorder);
        Script("Plain.lua", "return {}");
        Script("Nothing.lua", "nothingRuns = (nothingRuns or 0) + 1");
        Script("Tagged.lua", "local M = {}\n"
                             "function M.Awake(self) byTag = byTag or {} byTag[self.tag] = self end\n"
                             "function M.Update(self)\n"
                             "  calls[#calls + 1] = self.tag\n"
                             "  local act = actions and actions[self.tag]\n"
                             "  if act then act(self) end\n"
                             "end\n"
                             "return M\n");
        Script("Raises.lua", "local M = {}\n"
                             "function M.Update(self) error('update fails') end\n"
                             "function M.OnDestroy(self) error('destroy fails') end\n"
                             "return M\n");
        Script("Fails.lua",   "local M = {}\n"
                            "local function deep(n, how)\n"
                            "  if n == 0 then\n"
                            "    if how == 'table' then error({}) end\n"
                            "    if how == 'overflow' then local function f() return 1 + f() end return f() end\n"
                            "    error('fails at ' .. depth)\n"
                            "  end\n"
                            "  return (deep(n - 1, how))\n"
                            "end\n"
                            "function M.Update(self) deep(depth, how) end\n"
                            "return M\n");
        Pack();
        Run("calls = {}");
    }

    // A component with its settings in place before Awake runs (as scene loading does).
    std::shared_ptr<LuaBehaviour> Attach(const std::shared_ptr<engine::GameObject>& go,
        const std::string& script, std::vector<Injection> injections = {},
        std::vector<InjectionString> texts = {})
    {
        auto b = std::make_shared<LuaBehaviour>();
        b->scriptFile = script;
        b->injections = std::move(injections);
        b->injectionStrings = std::move(texts);
        go->AddComponentInstance(b);
        return b;
    }

    std::string Calls() { return Eval<std::string>("table.concat(calls, ',')"); }
    int64_t LiveRefs() { return State().stats().liveRefs; }
};

} // namespace

TEST_F(Behaviours, CallbacksReachTheScriptInEngineOrderWithInjectionsInTheTable)
{
    auto target = engine::GameObject::Create("target");
    // Warm the file cache so the ref count below compares like with like.
    engine::Object::DestroyImmediate(Attach(engine::GameObject::Create("warm"), "Recorder.lua")->gameObjectPtr());
    Run("calls = {}");
    const int64_t refs = LiveRefs();

    auto go = engine::GameObject::Create("owner");
    State().Set("expectedTarget", target.get());
    State().Set("expectedOwn", go.get());
    auto b = Attach(go, "Recorder.lua", {{"target", target}, {"gameObject", target}}, {{"label", "hello"}});
    EXPECT_EQ(Calls(), "Awake,OnEnable");
    EXPECT_TRUE(Eval<bool>("awakeSaw.target"));
    EXPECT_EQ(Eval<std::string>("awakeSaw.label"), "hello");
    // "gameObject" is set after the injections: the component's own object wins.
    EXPECT_TRUE(Eval<bool>("awakeSaw.own"));
    EXPECT_TRUE(Eval<bool>("awakeSaw.behaviour and awakeSaw.transform"));
    EXPECT_EQ(Eval<std::string>("awakeSaw.path"), "Recorder.lua");

    Step(1, 0.02f); // the first fixed step comes before Start, so it skips the new component
    Step(1, 0.02f);
    b->set_enabled(false);
    engine::Object::Destroy(go);
    Step();
    EXPECT_EQ(Calls(),
        "Awake,OnEnable,Start,Update,LateUpdate,FixedUpdate,Update,LateUpdate,OnDisable,OnDestroy");
    EXPECT_TRUE(b->scriptEnv().isNil());
    EXPECT_TRUE(b->injections.empty());
    EXPECT_TRUE(b->injectionStrings.empty());
    EXPECT_EQ(LiveRefs(), refs) << "every ref the component took is released";

    // Nothing is cached any more: a late event does nothing.
    b->OnAnimatorEvent("late");
    EXPECT_EQ(Calls().find("late"), std::string::npos);
}

TEST_F(Behaviours, TwoComponentsShareTheModuleMetatableAndKeepTheirOwnKeys)
{
    auto a = Attach(engine::GameObject::Create("a"), "Plain.lua");
    auto b = Attach(engine::GameObject::Create("b"), "Plain.lua");
    EXPECT_TRUE(a->scriptEnv().metatable() == b->scriptEnv().metatable());
    EXPECT_EQ(a->scriptEnv().get<engine::GameObject*>("gameObject"), a->gameObject());
    EXPECT_EQ(b->scriptEnv().get<engine::GameObject*>("gameObject"), b->gameObject());
    EXPECT_EQ(b->scriptEnv().get<LuaBehaviour*>("luaBehaviour"), b.get());
    EXPECT_EQ(b->scriptEnv().get<LuaBehaviour*>("luaComponent"), b.get());
    EXPECT_EQ(b->scriptEnv().get<engine::Transform*>("transform"), b->transform());

    // A loaded component refuses other loads; scriptFile keeps the first script.
    lua::Table before = a->scriptEnv();
    a->LoadScript("Recorder.lua");
    a->LoadString("return {}");
    EXPECT_EQ(a->scriptFile, "Plain.lua");
    EXPECT_TRUE(a->scriptEnv() == before);
}

TEST_F(Behaviours, TriggersParticlesAndAnimationEventsReachTheScript)
{
    auto go = engine::GameObject::Create("hero");
    auto mine = go->AddComponent<engine::Collider2D>();
    auto b = Attach(go, "Recorder.lua");
    auto other = engine::GameObject::Create("wall");
    auto theirs = other->AddComponent<engine::Collider2D>();
    Run("calls = {}");
    engine::Time::set_fixedDeltaTime(100); // no fixed steps in this trace

    State().Set("expectedOther", theirs.get());
    engine::Physics2D::TriggerEnter(*mine, *theirs);
    engine::Physics2D::TriggerStay(*theirs, *mine);
    engine::Physics2D::TriggerExit(*mine, *theirs);
    State().Set("expectedOther", other.get());
    engine::Physics2D::ParticleCollision(*other, *go);

    // An animation event calls the method by name with the clip's text.
    auto controller = std::make_shared<engine::AnimatorController>();
    engine::AnimatorState hit;
    hit.name = "Attack";
    hit.clip = {"attack", 1.0f, false, {{0.1f, "OnAnimatorEvent", "Hit"}}};
    controller->layers.push_back({"Base Layer", {hit}, "", false});
    go->AddComponent<engine::Animator>()->set_runtimeAnimatorController(controller);
    Step(2, 0.1f);

    // The animator was added after the behaviour, so it updates after it.
    EXPECT_EQ(Calls(), "Enter:true,Stay:true,Exit:true,Particle:true,Start,Update,Event:Hit,LateUpdate,"
                       "Update,LateUpdate");
}

TEST_F(Behaviours, DestructionReleasesTheTableEvenWhenOnDestroyFails)
{
    engine::LogCapture log;
    engine::Object::DestroyImmediate(Attach(engine::GameObject::Create("warm"), "Raises.lua")->gameObjectPtr());
    const int64_t refs = LiveRefs();
    auto b = Attach(engine::GameObject::Create("failing"), "Raises.lua");
    engine::Object::Destroy(b->gameObjectPtr());
    Step();
    EXPECT_TRUE(log.contains("destroy fails"));
    EXPECT_TRUE(b->scriptEnv().isNil());
    EXPECT_EQ(LiveRefs(), refs);
}

TEST_F(Behaviours, ShutdownSkipsTheScriptAndKeepsTheTable)
{
    auto b = Attach(engine::GameObject::Create("owner"), "Recorder.lua");
    ApplicationUtil::ApplicationDestroy = true;
    engine::Object::DestroyImmediate(b->gameObjectPtr());
    EXPECT_EQ(Calls(), "Awake,OnEnable,OnDisable");
    EXPECT_FALSE(b->scriptEnv().isNil());
}

TEST_F(Behaviours, ClearScriptEnvSilencesTheHandlersUntilTheNextLoad)
{
    engine::LogCapture log;
    auto b = Attach(engine::GameObject::Create("owner"), "Raises.lua");
    Step();
    EXPECT_EQ(log.count(engine::LogType::Exception), 1u);

    b->ClearScriptEnv();
    Step(3);
    b->OnAnimatorEvent("x");
    EXPECT_EQ(log.count(engine::LogType::Exception), 1u) << "nothing is called without a table";

    b->LoadScript("Recorder.lua");
    EXPECT_EQ(b->scriptFile, "Recorder.lua");
    engine::Time::set_fixedDeltaTime(100); // no fixed steps in this trace
    Step();
    EXPECT_EQ(Calls(), "Update,LateUpdate");
}

TEST_F(Behaviours, ScriptErrorsAreLoggedAndTheComponentCarriesOn)
{
    engine::LogCapture log;
    auto b = Attach(engine::GameObject::Create("owner"), "Raises.lua");
    Step(2);
    EXPECT_EQ(log.count(engine::LogType::Exception), 2u);
    EXPECT_TRUE(log.contains("Raises:")); // the packed chunk's module name and line
    EXPECT_FALSE(b->scriptEnv().isNil());
}

// What one behaviour's Update does to the others in the same frame: a later one disabled is
// not called, one enabled again is called in this very frame, one destroyed is called until
// the end of the frame destroys it, and one that raises is logged while the rest run on.
TEST_F(Behaviours, UpdatesSeeWhatEarlierUpdatesOfTheFrameDid)
{
    for (const char* tag : {"A", "B", "C", "D", "E", "F"})
        Attach(engine::GameObject::Create(tag), "Tagged.lua", {}, {{"tag", tag}});
    auto frame = [&] {
        Run("calls = {}");
        Step();
        return Calls();
    };
    EXPECT_EQ(frame(), "A,B,C,D,E,F");
    Run("byTag.F.luaBehaviour.enabled = false");
    EXPECT_EQ(frame(), "A,B,C,D,E");

    engine::LogCapture log;
    Run(R"(actions = {
        A = function() byTag.C.luaBehaviour.enabled = false byTag.F.luaBehaviour.enabled = true end,
        B = function() Engine.Object.Destroy(byTag.D.gameObject) end,
        E = function() error('E fails') end,
    })");
    EXPECT_EQ(frame(), "A,B,D,E,F");
    EXPECT_EQ(log.count(engine::LogType::Exception), 1u);
    EXPECT_TRUE(log.contains("E fails"));
    Run("actions = nil");
    EXPECT_EQ(frame(), "A,B,E,F");
}

// Only the handlers a script has are walked; a reload that adds one is walked from then on.
TEST_F(Behaviours, HandlersAddedByAReloadAreCalledFromTheNextFrame)
{
    auto b = Attach(engine::GameObject::Create("plain"), "Plain.lua");
    Step();
    b->scriptEnv().set("Update", State().Load("calls[#calls + 1] = 'late Update'", "u"));
    Step();
    EXPECT_EQ(Calls(), "");
    b->ReloadLuaFunction();
    Step();
    EXPECT_EQ(Calls(), "late Update");
}

TEST_F(Behaviours, ScriptsThatGiveNoTableLeaveTheComponentUnloaded)
{
    engine::LogCapture log;
    struct Case
    {
        std::string script;
        bool logsError;
    };
    for (const Case& c : {Case{"", false}, Case{"Nothing.lua", false}, Case{"Missing.lua", true}})
    {
        log.clear();
        auto b = Attach(engine::GameObject::Create("owner"), c.script);
        Step();
        b->OnAnimatorEvent("x");
        EXPECT_TRUE(b->scriptEnv().isNil()) << c.script;
        EXPECT_EQ(b->scriptFile, c.script);
        EXPECT_EQ(log.count(engine::LogType::Exception), c.logsError ? 1u : 0u) << c.script;
    }
    // A file that gave no table is asked again by the next load.
    auto b = Attach(engine::GameObject::Create("again"), "Nothing.lua");
    b->ManualLoadScript();
    EXPECT_EQ(Eval<int>("nothingRuns"), 3);
}

TEST_F(Behaviours, TextScriptsCallLuaMethodAndDestroySelf)
{
    auto go = engine::GameObject::Create("owner");
    auto b = go->AddComponent<LuaBehaviour>();
    EXPECT_THROW(b->CallLuaMethod("Ping", {}), std::logic_error);

    b->LoadString("return { new = function() return { Ping = function(self, v) pinged = v; who = self.luaBehaviour end } end }",
        "inline");
    ASSERT_FALSE(b->scriptEnv().isNil());
    EXPECT_EQ(b->scriptEnv().get<LuaBehaviour*>("luaComponent"), b.get());
    EXPECT_TRUE(b->scriptEnv().rawGet<lua::Ref>("luaPath").isNil());
    b->CallLuaMethod("Ping", Eval<lua::Ref>("'pong'"));
    b->CallLuaMethod("NoSuchMethod", {});
    EXPECT_EQ(Eval<std::string>("pinged"), "pong");
    EXPECT_EQ(Eval<LuaBehaviour*>("who"), b.get());

    b->DestroySelf(0.5f);
    Step(2, 0.2f);
    EXPECT_TRUE(go->IsAlive());
    Step(1, 0.2f);
    EXPECT_FALSE(go->IsAlive());
}

TEST_F(Behaviours, CallLuaMethodReenteringItselfPastTheDepthLimitRaises)
{
    Script("Deep.lua", R"(
local M = {}
function M.Dive(self, n)
  if n > 0 then self.luaBehaviour:CallLuaMethod('Dive', n - 1) end
end
return M
)");
    Pack();
    AssetBundleManager::Instance()->Dispose();
    auto b = std::make_shared<LuaBehaviour>();
    b->scriptFile = "Deep.lua";
    engine::GameObject::Create("deep")->AddComponentInstance(b);
    Step(1);
    State().Set("lb", b.get());
    Run("ok, err = pcall(function() lb:CallLuaMethod('Dive', 10000) end)");
    EXPECT_FALSE(Eval<bool>("ok"));
    EXPECT_NE(Eval<std::string>("tostring(err)").find("stack overflow (native re-entry)"),
        std::string::npos);
    Run("ok = pcall(function() lb:CallLuaMethod('Dive', 20) end)");
    EXPECT_TRUE(Eval<bool>("ok"));
}

TEST_F(Behaviours, ScriptsDriveTheComponentThroughTheirTable)
{
    Script("Live.lua", R"(
local M = {}
function M.Awake(self)
  local lb = self.luaBehaviour
  seen = { param = lb.stringParam, file = lb.scriptFile, env = lb.scriptEnv == self, default = lb:GetDefaultLuaScript() }
  function self.Update(s) updates = (updates or 0) + 1 end
  lb:ReloadLuaFunction()
  lb:CallLuaMethod('Tag', 'x')
end
function M.Tag(self, v) tagged = v end
return M
)");
    Pack();
    AssetBundleManager::Instance()->Dispose();
    auto b = std::make_shared<LuaBehaviour>();
    b->scriptFile = "Live.lua";
    b->stringParam = "param";
    engine::GameObject::Create("owner")->AddComponentInstance(b);
    Step(2);
    EXPECT_EQ(Eval<std::string>("seen.param"), "param");
    EXPECT_EQ(Eval<std::string>("seen.file"), "Live.lua");
    EXPECT_TRUE(Eval<bool>("seen.env"));
    EXPECT_EQ(Eval<std::string>("seen.default"), "");
    EXPECT_EQ(Eval<std::string>("tagged"), "x");
    EXPECT_EQ(Eval<int>("updates"), 2);

    // The table can be replaced and cleared from the script side.
    State().Set("lb", b.get());
    Run("lb:ClearScriptEnv() lb:LoadString('return { Update = function() textUpdates = (textUpdates or 0) + 1 end }')");
    Step();
    EXPECT_EQ(Eval<int>("textUpdates"), 1);
    EXPECT_EQ(Eval<int>("updates"), 2);
}

namespace {

// Not a plain LuaBehaviour: the engine calls its handlers one by one, as it calls every
// component's; the reference for what the batched walk must log.
class OneByOne : public LuaBehaviour
{
};

// A C++ component with an Update of its own, between behaviours in the walk.
class Probe : public engine::Component
{
public:
    std::function<void()> onUpdate;
    void Update() override { onUpdate(); }
};

// The exception lines of `log`, the component's type left out of the trace.
std::vector<std::string> Exceptions(const engine::LogCapture& log)
{
    std::vector<std::string> out;
    for (const auto& line : log.lines())
        if (line.type == engine::LogType::Exception)
            out.push_back(line.message + "\n" + line.stackTrace.substr(0, line.stackTrace.find(" (")));
    return out;
}

} // namespace

// Batched Updates raise what one call per behaviour raised: the same message and traceback
// (also past the length where the traceback leaves levels out, for errors that are not strings,
// for a stack overflow, and with the frames of a script that stepped the engine below them).
TEST_F(Behaviours, BatchedErrorsAreLoggedAsOneCallPerBehaviourLogsThem)
{
    State().Set("stepWorld", std::function<void()>([this] { world->Step(1.0f / 60); }));
    struct Case
    {
        int depth;
        const char* how;
        bool fromLua;
    };
    for (Case c : {Case{0, "text", false}, Case{8, "text", false}, Case{17, "text", false},
             Case{18, "text", false}, Case{19, "text", false}, Case{20, "text", false},
             Case{21, "text", false}, Case{40, "text", false}, Case{3, "table", false},
             Case{2, "overflow", false}, Case{0, "text", true}, Case{30, "text", true}})
    {
        SCOPED_TRACE(std::to_string(c.depth) + " " + c.how + (c.fromLua ? " from Lua" : ""));
        Run("depth = " + std::to_string(c.depth) + " how = '" + c.how + "'");
        std::vector<std::string> logged[2];
        for (int batched = 0; batched < 2; ++batched)
        {
            auto go = engine::GameObject::Create("owner");
            std::shared_ptr<LuaBehaviour> b = batched ? std::make_shared<LuaBehaviour>() : std::make_shared<OneByOne>();
            b->scriptFile = "Fails.lua";
            go->AddComponentInstance(b);
            Step(); // Start
            engine::LogCapture log;
            if (c.fromLua)
                Run("stepWorld()");
            else
                Step();
            logged[batched] = Exceptions(log);
            engine::Object::DestroyImmediate(go);
        }
        ASSERT_EQ(logged[1].size(), 1u);
        EXPECT_EQ(logged[1], logged[0]);
        EXPECT_NE(logged[1][0].find("Update of 'owner'"), std::string::npos) << logged[1][0];
    }
}

// The walk keeps creation order across kinds of components: a C++ component between
// behaviours runs between them and what it does is seen by the later ones; a behaviour that
// raises does not stop the rest; one added or first enabled during Update starts next frame.
TEST_F(Behaviours, BatchedWalksKeepOrderAroundOtherComponents)
{
    for (const char* tag : {"A", "B"})
        Attach(engine::GameObject::Create(tag), "Tagged.lua", {}, {{"tag", tag}});
    auto probe = engine::GameObject::Create("probe")->AddComponent<Probe>();
    probe->onUpdate = [this] { Run("calls[#calls + 1] = 'X' if probeAct then probeAct() end"); };
    for (const char* tag : {"C", "D", "E"})
        Attach(engine::GameObject::Create(tag), "Tagged.lua", {}, {{"tag", tag}});
    auto late = engine::GameObject::Create("late");
    late->SetActive(false);
    Attach(late, "Tagged.lua", {}, {{"tag", "L"}});
    auto frame = [&] {
        Run("calls = {}");
        Step();
        return Calls();
    };
    EXPECT_EQ(frame(), "A,B,X,C,D,E");

    engine::LogCapture log;
    Run(R"(probeAct = function() byTag.D.luaBehaviour.enabled = false end
           actions = {
             A = function() error('A fails') end,
             C = function() lateObject:SetActive(true) end,
           })");
    State().Set("lateObject", late);
    EXPECT_EQ(frame(), "A,B,X,C,E");
    EXPECT_EQ(log.count(engine::LogType::Exception), 1u);
    Run("probeAct = function() byTag.D.luaBehaviour.enabled = true end actions = nil");
    EXPECT_EQ(frame(), "A,B,X,C,D,E,L");

    // Destroyed at once by an earlier one: not called, and the list goes on.
    Run("actions = { B = function() Engine.Object.DestroyImmediate(byTag.C.gameObject) end }");
    EXPECT_EQ(frame(), "A,B,X,D,E,L");
    Run("actions = nil");
    EXPECT_EQ(frame(), "A,B,X,D,E,L");
}
