// The engine's and the core framework's classes driven from scripts.
#include <gtest/gtest.h>

#include "Framework/Singleton/wrap_MonoSingleton.h"
#include "Framework/Utils/ApplicationUtil.h"
#include "LuaFixture.h"
#include "engine/Application.h"
#include "engine/ClassRegistry.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Time.h"

namespace {

// Drives engine objects, components, routines, logging and singletons through short Lua chunks and
// checks the effects from both sides. Spinner and Probe count the calls the host makes on them,
// and the bindings below expose those counters to scripts. A typical test runs a chunk, advances
// the frame loop with world->Step(), then compares the text a chunk left in `result`. Globals in a
// chunk carry objects over to later chunks, while locals end with their chunk. The fixture creates
// the engine before the Lua state and destroys them in the opposite order.
class Spinner : public engine::Component
{
public:
    int speed = 1;
    int updates = 0;
    void Update() override { ++updates; }
};

// Counts instead of flags, so that a test can tell a second Dispose from the first.
class Probe : public tessary::MonoSingleton<Probe>
{
public:
    int inits = 0;
    int disposes = 0;
    void Init() override { ++inits; }
    void Dispose() override { ++disposes; }
};

// A coroutine that suspends once per frame asked for and bumps the counter only after the last
// wait; with 0 frames it never suspends. `done` is written long after the call returned, so it
// must point to something that outlives the routine.
engine::Routine Wait(int frames, int* done)
{
    for (int i = 0; i < frames; ++i)
        co_await engine::NextFrame{};
    ++*done;
}

// Has static storage because Wait keeps its address across frames. The test that uses it sets it
// to 0 first.
int g_routinesDone = 0;

} // namespace

LUA_BINDINGS(EngineTestClasses)
{
    // Naming engine::Component as the base is what lets scripts use inherited members on a
    // Spinner, such as gameObject and StartCoroutine.
    lua::Class<Spinner, engine::Component>(L, "Test.Spinner")
        .Field("speed", &Spinner::speed)
        .Field("updates", &Spinner::updates);
    tessary::BindMonoSingleton<Probe>(L, "Native.Probe")
        .Field("inits", &Probe::inits)
        .Field("disposes", &Probe::disposes);
    // Registering under a name already in use extends that class, so Wait joins the members bound
    // just above.
    lua::Class<Probe>(L, "Native.Probe").Static("Wait", [](int frames) {
        return Wait(frames, &g_routinesDone);
    });
}

namespace {

class EngineBindingTest : public LuaTest
{
protected:
    void SetUp() override
    {
        engine::Debug::SetStderrEnabled(false);
        engine::ClassRegistry::Register(
            {"Spinner", "", [] { return std::make_shared<Spinner>(); }, nullptr});
        // Singletons and the shutdown flag are static and outlive a test, so both are put back
        // before the new engine exists.
        tessary::SingletonManager::ResetForTests();
        tessary::ApplicationUtil::ApplicationDestroy = false;
        engine::EngineConfig config;
        // TimeScreenApplication steps by 0.5 and expects the full 0.75 seconds in total; a lower
        // cap would cut its first step short.
        config.maximumDeltaTime = 10; // steps longer than a third of a second
        world = std::make_unique<engine::Engine>(config);
        LuaTest::SetUp();
    }
    void TearDown() override
    {
        // The base check reads the stack, so it has to run while the state still exists.
        LuaTest::TearDown();
        // Closing the state first lets its proxies go while the engine is still there.
        state.reset();
        world.reset();
        // A script may have left the flag set, as the singleton test does.
        tessary::ApplicationUtil::ApplicationDestroy = false;
        engine::Debug::SetStderrEnabled(true);
    }
    // Members of a derived class are destroyed before those of its base, so without the explicit
    // resets in TearDown the engine would go before the state.
    std::unique_ptr<engine::Engine> world;
};

TEST_F(EngineBindingTest, SceneObjectsFromScripts)
{
    // Uses rawequal where the very same proxy must come back, by class or by name, and == where
    // only the object matters. The component count is 2: the Transform that the object comes with,
    // plus the Spinner.
    Run(R"(
        local go = Engine.GameObject('hero')
        local child = Engine.GameObject()
        child.transform:SetParent(go.transform)
        child.transform.localPosition = Engine.Vector3(1, 2, 3)
        local s = go:AddComponent('Spinner')
        s.speed = 7
        local again = go:GetComponent(Test.Spinner)
        local byName = go:GetComponent('Spinner')
        result = table.concat({ go.name, child.name, go.transform.childCount,
            tostring(go.transform:GetChild(0) == child.transform), tostring(child.transform.parent == go.transform),
            tostring(child.transform.localPosition), tostring(rawequal(s, again) and rawequal(s, byName)),
            tostring(s.gameObject == go), tostring(rawequal(go:GetComponent(Engine.Transform), go.transform)),
            #go:GetComponents(Engine.Component),
            tostring(Engine.GameObject.Find('hero') == go) }, '|')
    )");
    EXPECT_EQ(Result<std::string>(),
        "hero|New Game Object|1|true|true|Vector3(1.00, 2.00, 3.00)|true|true|true|2|true");
    // One step gives one Update, hence the 1 read back below.
    world->Step();
    Run("result = Engine.GameObject.Find('hero'):GetComponent(Test.Spinner).updates");
    EXPECT_EQ(Result<int>(), 1);
    // The argument number leaves out self: with the colon call, 42 counts as #1.
    EXPECT_NE(ErrorOf("Engine.GameObject('x'):GetComponent(42)")
                  .find("bad argument #1 to 'GameObject.GetComponent' (component class expected, got number)"),
        std::string::npos);
    EXPECT_NE(ErrorOf("Engine.GameObject('x'):AddComponent('Nope')")
                  .find("GameObject.AddComponent: no component type named 'Nope'"),
        std::string::npos);
}

TEST_F(EngineBindingTest, DestroyedObjectRaisesCatchableError)
{
    // `go` and `comp` are globals so that the later chunks, and the tick at the end, still find
    // their proxies.
    Run(R"(
        go = Engine.GameObject('doomed')
        comp = go:AddComponent(Test.Spinner)
        Engine.Object.Destroy(go)
    )");
    Run("result = tostring(go:isDestroyed())");
    EXPECT_EQ(Result<std::string>(), "false") << "destroyed at the end of the frame";
    world->Step();
    Run(R"(
        local ok, err = pcall(function() go:SetActive(true) end)
        local ok2, err2 = pcall(function() return comp.speed end)
        result = tostring(go:isDestroyed()) .. tostring(Engine.Object.IsAlive(go)) .. '|' .. tostring(ok) .. '|' .. err ..
            '|' .. err2
    )");
    EXPECT_EQ(Result<std::string>(),
        "truefalse|false|test:2: GameObject.SetActive: attempt to use a destroyed GameObject|"
        "test:3: Spinner.speed: attempt to use a destroyed Spinner");
    // Two releases are due, one for the object and one for its component, which died with it.
    const auto released = state->stats().releasedProxies;
    state->Tick();
    EXPECT_EQ(state->stats().releasedProxies, released + 2);
}

// The tick visits the proxies of objects that died since the last one: destroyed at the end
// of a frame or at once, or dead already when the script got its proxy; also when more died
// than are kept track of one by one.
TEST_F(EngineBindingTest, TickReleasesTheProxiesOfObjectsThatDiedSinceTheLastOne)
{
    state->Tick(); // the first tick visits every proxy
    auto early = engine::GameObject::Create("early");
    engine::Object::DestroyImmediate(early);
    // Shows whether the proxy is the last owner: once `early` is reset, only something that still
    // holds the object keeps this from expiring.
    std::weak_ptr<engine::GameObject> weakEarly = early;
    state->Set("early", early);
    early.reset();
    Run(R"(
        kept = Engine.GameObject('kept')
        atEnd = Engine.GameObject('atEnd')
        atOnce = Engine.GameObject('atOnce')
        Engine.Object.Destroy(atEnd)
        Engine.Object.DestroyImmediate(atOnce)
    )");
    // Ends the frame, which is when atEnd dies; early and atOnce are dead already.
    world->Step();
    const auto released = state->stats().releasedProxies;
    state->Tick();
    // The three are early, atEnd and atOnce. kept is alive and must not be counted.
    EXPECT_EQ(state->stats().releasedProxies, released + 3);
    EXPECT_TRUE(weakEarly.expired()) << "the proxy let go of the dead object";
    state->Tick();
    EXPECT_EQ(state->stats().releasedProxies, released + 3) << "released once";
    // isDestroyed still answers after the release, when the proxy has no object left.
    Run("result = tostring(kept:isDestroyed()) .. tostring(early:isDestroyed()) .. tostring(atEnd:isDestroyed())");
    EXPECT_EQ(Result<std::string>(), "falsetruetrue");

    // The table keeps all 70000 proxies reachable, so the garbage collector cannot take them
    // before the tick counts them.
    Run("many = {} for i = 1, 70000 do many[i] = Engine.GameObject('m') Engine.Object.DestroyImmediate(many[i]) end");
    state->Tick();
    EXPECT_EQ(state->stats().releasedProxies, released + 3 + 70000);
}

TEST_F(EngineBindingTest, TimeScreenApplication)
{
    // 0.5 and 0.25 are exact in binary, so the sum prints as 0.75. The scale is changed only after
    // both steps and has no effect on it.
    world->Step(0.5f);
    world->Step(0.25f);
    Run(R"(
        local t = Engine.Time.time
        Engine.Time.timeScale = 2
        result = string.format('%.2f|%d|%s|%d', t, Engine.Time.frameCount, tostring(Engine.Time.timeScale),
            Engine.Screen.width)
    )");
    EXPECT_EQ(Result<std::string>(), "0.75|2|2|1080");
    EXPECT_EQ(engine::Time::timeScale(), 2.0f);
    EXPECT_NE(ErrorOf("Engine.Time.timeScale = -1").find("Time.timeScale:"), std::string::npos);
    Run("result = Engine.Application.persistentDataPath");
    EXPECT_EQ(Result<std::string>(), engine::Application::persistentDataPath());
    Run("Engine.Application.Quit()");
    world->Step();
    EXPECT_TRUE(world->quitRequested());
}

TEST_F(EngineBindingTest, RoutinesHandedBackToStartCoroutine)
{
    g_routinesDone = 0;
    Run(R"(
        local go = Engine.GameObject('runner')
        runner = go:AddComponent(Test.Spinner)
        routine = Native.Probe.Wait(2)
        co = runner:StartCoroutine(routine)
        started = co.isRunning
    )");
    // Wait(2) suspends twice, so three steps are enough for it to finish and for isRunning to turn
    // false.
    world->Step();
    world->Step();
    world->Step();
    Run("result = tostring(started) .. tostring(co.isRunning)");
    EXPECT_EQ(Result<std::string>(), "truefalse");
    EXPECT_EQ(g_routinesDone, 1);
    // Starting a routine uses it up. Handing the same one over again must raise an error, not run
    // it a second time.
    EXPECT_NE(ErrorOf("runner:StartCoroutine(routine)").find("Routine was already handed over"),
        std::string::npos);
}

TEST_F(EngineBindingTest, ScriptFunctionsRunAsRoutines)
{
    engine::LogCapture log;
    // The first routine runs up to its first yield inside StartCoroutine, hence start@0. It
    // resumes in frame 1 at 0.1 s and then waits 0.25 s: frame 3 is at 0.3 s, short of 0.35, so it
    // goes on in frame 4 at 0.4 s. The end-of-frame wait finishes within that same frame. The
    // second routine fails during a step, not during this chunk, so its error can only be seen in
    // the log.
    Run(R"(
        steps = {}
        local host = Engine.GameObject('host'):AddComponent(Test.Spinner)
        host:StartCoroutine(Engine.Routine(function()
            steps[#steps + 1] = 'start@' .. Engine.Time.frameCount
            coroutine.yield()
            steps[#steps + 1] = 'next@' .. Engine.Time.frameCount
            coroutine.yield(0.25)
            steps[#steps + 1] = 'seconds@' .. Engine.Time.frameCount
            coroutine.yield(Engine.WaitForEndOfFrame())
            steps[#steps + 1] = 'end@' .. Engine.Time.frameCount
        end))
        host:StartCoroutine(Engine.Routine(function()
            coroutine.yield(Engine.WaitForSeconds(0.2))
            error('routine broke')
        end))
    )");
    for (int i = 0; i < 5; ++i)
        world->Step(0.1f);
    Run("result = table.concat(steps, ',')");
    EXPECT_EQ(Result<std::string>(), "start@0,next@1,seconds@4,end@4");
    EXPECT_TRUE(log.contains("routine broke")) << "a failing script routine is logged";
}

TEST_F(EngineBindingTest, LogsFromScripts)
{
    engine::LogCapture log;
    Run(R"(
        Engine.Debug.Log('plain')
        Native.UnityEngineDebugExtension.LogWarning(true)
        Native.UnityEngineDebugExtension.LogErrorFormat('UnZip {0} Error: {1}', 'a.zip', 3)
        Native.UnityEngineDebugExtension.Log(nil)
    )");
    auto lines = log.lines();
    // Asserted, not just expected, because the checks below index four lines.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].message, "plain");
    EXPECT_EQ(lines[1].type, engine::LogType::Warning);
    EXPECT_EQ(lines[1].message, "True");
    EXPECT_EQ(lines[2].type, engine::LogType::Error);
    EXPECT_EQ(lines[2].message, "UnZip a.zip Error: 3");
    EXPECT_EQ(lines[3].message, "Null");
    // With a single value the only valid placeholder is {0}, so {1} must raise an error that names
    // the function.
    EXPECT_NE(ErrorOf("Native.UnityEngineDebugExtension.LogFormat('{1}', 'x')")
                  .find("UnityEngineDebugExtension.LogFormat:"),
        std::string::npos);
}

TEST_F(EngineBindingTest, SingletonsConstantsAndTheShutdownFlag)
{
    // Clearing disposes of the probe but leaves it registered, so two clears and the direct
    // Dispose make 3. inits is 1 from the explicit Init alone. The shutdown flag is set before
    // Instance is read again, which shows that an existing singleton is still handed out.
    Run(R"(
        local manager = Native.SingletonManager.Instance
        local probe = Native.Probe.Instance
        probe:Init()
        manager:ClearSingletons()
        manager:ClearSingletons()
        probe:Dispose()               -- through Native.IDisposable
        manager:AddSingleton(probe)   -- the component converts to its IDisposable base
        Native.ApplicationUtil.ApplicationDestroy = true
        result = table.concat({ tostring(manager == Native.SingletonManager.Instance),
            tostring(rawequal(probe, Native.Probe.Instance)), probe.gameObject.name, probe.inits, probe.disposes,
            Native.Const.EngineVersion, Native.Const.BundleHeadByteCount, Native.Const.ON_NET_CLOSE,
            Native.Const.LuaJit64BundlePrefix }, '|')
    )");
    EXPECT_EQ(Result<std::string>(), "true|true|Probe (Singleton)|1|3|12|4|ON_NET_CLOSE|lj64");
    EXPECT_TRUE(tessary::ApplicationUtil::ApplicationDestroy);
    ASSERT_EQ(tessary::SingletonManager::Instance()->singletons().size(), 2u);
    // The probe is in the list twice, so a single clear adds 2 to the 3 disposals so far.
    tessary::SingletonManager::Instance()->ClearSingletons();
    EXPECT_EQ(Probe::Instance()->disposes, 5) << "registered twice now";
}

TEST_F(EngineBindingTest, ScriptAddsAndRemovesACallback)
{
    auto util = engine::GameObject::Create("util")->AddComponent<tessary::ApplicationUtil>();
    // The warning is logged inside the chunk and low memory is raised after it, which gives the
    // order "careful:2,low". The log type reaches the script as a number, 2 for a warning.
    Run(R"(
        seen = {}
        local function onLow() seen[#seen + 1] = 'low' end
        local function onLog(condition, stack, kind) seen[#seen + 1] = condition .. ':' .. kind end
        Native.ApplicationUtil.AddLowMemoryCallback(onLow)
        Native.ApplicationUtil.AddApplicationLogCallback(onLog)
        Engine.Debug.LogWarning('careful')
    )");
    engine::Application::RaiseLowMemory();
    Run(R"(
        Native.ApplicationUtil.RemoveLowMemoryCallback()
        Native.ApplicationUtil.RemoveApplicationLogCallback()
        Engine.Debug.LogWarning('unheard')
    )");
    // Raised again with the callbacks removed; a leftover one would add a second 'low' to the
    // list.
    engine::Application::RaiseLowMemory();
    Run("result = table.concat(seen, ',')");
    EXPECT_EQ(Result<std::string>(), "careful:2,low");
}

} // namespace
