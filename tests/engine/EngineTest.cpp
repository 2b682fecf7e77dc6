// Lifecycle order, destruction, lookup, failure isolation and the engine's services.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <unistd.h>

#include "Probe.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Resources.h"
#include "engine/Time.h"

using namespace engine;
using enginetest::Journal;
using enginetest::Probe;

namespace {

// Silences stderr for the length of one test. Restoring it in the destructor works even when a
// failed ASSERT leaves the test body early.
class Quiet : public ::testing::Test
{
protected:
    Quiet() { Debug::SetStderrEnabled(false); }
    ~Quiet() override { Debug::SetStderrEnabled(true); }
};

using EngineTest = Quiet;

// Counts its own callbacks, so a test can compare the number of fixed steps and updates with the
// frames it ran.
class Counter : public Component
{
public:
    int fixed = 0, updates = 0;
    void FixedUpdate() override { ++fixed; }
    void Update() override { ++updates; }
};

} // namespace

TEST_F(EngineTest, LifecycleOrderOfASmallTree)
{
    EngineConfig cfg;
    cfg.fixedDeltaTime = 0.02f;
    Engine engine(cfg);
    Journal j;
    auto root = GameObject::Create("Root");
    auto child = GameObject::Create("Child");
    child->transform()->SetParent(root->transform());
    root->AddComponent<Probe>(&j);
    EXPECT_EQ(j, (Journal{"Root:Awake", "Root:OnEnable"})) << "Awake and OnEnable run inside AddComponent";

    child->SetActive(false);
    // With the object inactive, Awake is put off until SetActive(true), which then runs Awake and
    // OnEnable at once. Start waits for the next frame, where both objects' Start calls come
    // before the first Update.
    auto late = child->AddComponent<Probe>(&j);
    EXPECT_EQ(j.size(), 2u) << "an inactive object wakes nothing";
    child->SetActive(true);
    engine.Step(0.05f);
    EXPECT_EQ(j, (Journal{"Root:Awake", "Root:OnEnable", "Child:Awake", "Child:OnEnable", "Root:Start",
                     "Child:Start", "Root:Update", "Child:Update", "Root:LateUpdate", "Child:LateUpdate"}));

    // Disabling a component and deactivating a parent both reach OnDisable; Update stops.
    j.clear();
    // The child's component is already disabled when its parent goes inactive, so it gets no
    // second OnDisable. The Step adds no lines either, since neither component is both enabled and
    // active.
    late->set_enabled(false);
    root->SetActive(false);
    engine.Step();
    EXPECT_EQ(j, (Journal{"Child:OnDisable", "Root:OnDisable"}));
    EXPECT_FALSE(child->activeInHierarchy());
    j.clear();
    // Reactivating the root enables just the root's component, because the child's is still
    // switched off by its own flag; its OnEnable comes with set_enabled(true).
    root->SetActive(true);
    late->set_enabled(true);
    EXPECT_EQ(j, (Journal{"Root:OnEnable", "Child:OnEnable"}));

    // Destroy is deferred to the end of the frame; children go first and every component
    // is still alive inside its own handlers.
    j.clear();
    Object::Destroy(root);
    EXPECT_TRUE(root->IsAlive());
    engine.Step();
    EXPECT_EQ(j, (Journal{"Root:Update", "Child:Update", "Root:LateUpdate", "Child:LateUpdate", "Child:OnDisable", "Child:OnDestroy", "Root:OnDisable",
                     "Root:OnDestroy"}));
    EXPECT_FALSE(root->IsAlive());
    EXPECT_FALSE(child->IsAlive());
    // The test's shared_ptrs keep the C++ objects in memory after the destroy, so they can still
    // be asked. Being alive is a state of its own: a destroyed component reports no game object,
    // and a destroyed object finds no components.
    EXPECT_FALSE(Alive(late));
    EXPECT_EQ(late->gameObject(), nullptr);
    EXPECT_EQ(root->GetComponent<Probe>(), nullptr);
    EXPECT_TRUE(engine.allComponents().empty());
    EXPECT_TRUE(engine.rootObjects().empty());
}

TEST_F(EngineTest, FixedStepsFollowScaledTime)
{
    EngineConfig cfg;
    cfg.fixedDeltaTime = 0.02f;
    Engine engine(cfg);
    auto c = GameObject::Create("C")->AddComponent<Counter>();
    engine.Step(0.05f); // Start runs after the fixed steps: the first frame has none for it
    EXPECT_EQ(c->fixed, 0);
    // The first frame's 0.05 s used up two steps and left 0.01. Now 0.06 s holds exactly three
    // steps, which leaves nothing over for the next frame.
    engine.Step(0.05f); // 0.01 carried + 0.05
    EXPECT_EQ(c->fixed, 3);
    Time::set_timeScale(0.5f);
    engine.Step(0.1f); // 0.0 carried + 0.05 scaled
    EXPECT_EQ(c->fixed, 5);
    // Game time is 0.05 + 0.05 + 0.05, the last frame being halved by the time scale; unscaled
    // time is 0.05 + 0.05 + 0.1.
    EXPECT_NEAR(Time::time(), 0.15, 1e-6);
    EXPECT_NEAR(Time::unscaledTime(), 0.2, 1e-6);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.05f);
    EXPECT_EQ(Time::frameCount(), 3);
    EXPECT_THROW(Time::set_timeScale(-1), std::invalid_argument);

    EngineConfig live;
    live.realtimeClock = true;
    // The newer engine becomes the current one, so the Time calls below read its clock and not
    // that of the engine above.
    Engine wall(live);
    wall.Step(100.0f);
    EXPECT_LT(Time::unscaledDeltaTime(), 1.0f) << "the wall clock measures the frame, not the argument";
    EXPECT_LT(Time::realtimeSinceStartup(), 1.0);
}

TEST_F(EngineTest, AFrameAdvancesGameTimeByTheMaximumFrameTimeAtMost)
{
    // Each case once hung the first frame (or ran millions of fixed steps in it).
    struct Case
    {
        // Each frame asks for far more than 1/3 s of game time, the third by its scale: 10 s times
        // 100 is 1000 s. All three must be cut to the same 1/3 s.
        const char* what;
        float dt, timeScale;
    } cases[] = {
        {"a frame time of 1e30", 1e30f, 1},
        {"a frame time of a million seconds", 1e6f, 1},
        {"the largest time scale over a long frame", 10, 100},
    };
    for (const Case& c : cases)
    {
        Engine engine;
        auto counter = GameObject::Create("C")->AddComponent<Counter>();
        engine.Step(0.02f); // started: later frames run its fixed steps
        Time::set_timeScale(c.timeScale);
        // Counting from here leaves out whatever the starting frame ran. 1/3 s divided by 0.02 s
        // is 16.67, so 16 or 17 steps fit, depending on the time carried over.
        const int before = counter->fixed;
        engine.Step(c.dt);
        EXPECT_FLOAT_EQ(Time::deltaTime(), 1.0f / 3.0f) << c.what;
        EXPECT_NEAR(Time::time(), 0.02 + 1.0 / 3.0, 1e-6) << c.what;
        EXPECT_LE(counter->fixed - before, 17) << c.what; // 1/3 s of 0.02 s steps, rounded up
        EXPECT_GE(counter->fixed - before, 16) << c.what;
        EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), c.dt) << "the frame's own length stays visible";
    }

    // The maximum is a setting; values that would make a frame endless are refused.
    EngineConfig cfg;
    cfg.maximumDeltaTime = 1;
    Engine engine(cfg);
    engine.Step(5);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 1.0f);
    // These two values are accepted, while 0.00009 and 100.5, just beyond them, are refused below.
    // Together they make the most costly frame: 1 s of game time in steps of 0.0001 s.
    Time::set_fixedDeltaTime(0.0001f);
    Time::set_timeScale(100);
    for (float bad : {1e-30f, 0.00009f, 0.0f, -1.0f})
        EXPECT_THROW(Time::set_fixedDeltaTime(bad), std::invalid_argument) << bad;
    for (float bad : {1e30f, 100.5f, -1.0f})
        EXPECT_THROW(Time::set_timeScale(bad), std::invalid_argument) << bad;
    for (float bad : {0.0f, 11.0f, 1e30f})
        EXPECT_THROW(Time::set_maximumDeltaTime(bad), std::invalid_argument) << bad;
    engine.Step(1e30f); // 10,000 fixed steps at most, then done
    // The refused values above left the earlier setting in place; a setter that stored before it
    // checked would show up here.
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.0001f);
    EngineConfig tiny;
    // The limit holds for the configuration as well, so a bad step length cannot get in through
    // the constructor.
    tiny.fixedDeltaTime = 1e-30f;
    EXPECT_THROW(Engine{tiny}, std::invalid_argument);
}

TEST_F(EngineTest, DestroyRequestsDuringAFrame)
{
    Engine engine;
    Journal j;

    // A destroy asked for in Update waits for the end of the frame: the victim, later in
    // creation order, still updates this frame and is destroyed once however often asked.
    struct Killer : Component
    {
        // Holding a shared_ptr lets Update go on using the victim after its destruction. On the
        // second frame it asks again with a dead object and with the null that GetComponent then
        // returns.
        std::shared_ptr<GameObject> victim;
        void Update() override
        {
            Destroy(victim);
            Destroy(victim);
            Destroy(victim->GetComponent<Probe>());
        }
    };
    auto killer = GameObject::Create("Killer")->AddComponent<Killer>();
    auto victim = GameObject::Create("Victim");
    victim->AddComponent<Probe>(&j);
    killer->victim = victim;
    engine.Step();
    EXPECT_EQ(j, (Journal{"Victim:Awake", "Victim:OnEnable", "Victim:Start", "Victim:Update",
                     "Victim:LateUpdate", "Victim:OnDisable", "Victim:OnDestroy"}));
    EXPECT_FALSE(victim->IsAlive());

    // Destroying a lone component leaves its object; destroying a transform is refused.
    LogCapture log;
    auto holder = GameObject::Create("Holder");
    auto counter = holder->AddComponent<Counter>();
    Object::Destroy(counter);
    // Passed as a plain Object, so just its run-time type tells that it is a transform. The
    // refusal is the single Error counted below, which also shows that the killer's repeated
    // requests in this frame log no error.
    Object::Destroy(std::static_pointer_cast<Object>(holder->GetComponent<Transform>()));
    engine.Step();
    EXPECT_FALSE(counter->IsAlive());
    EXPECT_TRUE(holder->IsAlive());
    EXPECT_EQ(holder->GetComponent<Counter>(), nullptr);
    EXPECT_EQ(log.count(LogType::Error), 1u);
}

TEST_F(EngineTest, DestroyAfterScaledDelay)
{
    Engine engine;
    auto go = GameObject::Create("Timed");
    Time::set_timeScale(0.5f);
    Object::Destroy(go, 0.25f); // 0.125 s frames at half speed: due on frame 4
    int diedOn = 0;
    // Each frame adds 0.0625 s of game time, and four of them make the 0.25 s. The two spare
    // frames let a late destroy show its frame number, and 0 means that it never came.
    for (int f = 1; f <= 6 && !diedOn; ++f)
    {
        engine.Step(0.125f);
        if (!go->IsAlive())
            diedOn = f;
    }
    EXPECT_EQ(diedOn, 4);
}

TEST_F(EngineTest, FindObjectOfTypeSeesDerivedTypesAndItselfDuringAwake)
{
    Engine engine;
    struct Base : Component {};
    struct Self : Base
    {
        Self* seen = nullptr; // a shared_ptr to itself would never be freed
        // Awake runs inside AddComponent, so finding itself here requires the component to be
        // registered before its Awake is called.
        void Awake() override { seen = FindObjectOfType<Self>().get(); }
    };
    auto off = GameObject::Create("Off");
    off->SetActive(false);
    off->AddComponent<Self>();
    EXPECT_EQ(FindObjectOfType<Base>(), nullptr) << "objects inactive in hierarchy are not searched";

    auto self = GameObject::Create("On")->AddComponent<Self>();
    EXPECT_EQ(self->seen, self.get());
    EXPECT_EQ(FindObjectOfType<Base>(), self);
    // Destroys the component alone; its game object stays and can still be found by name.
    Object::DestroyImmediate(self);
    EXPECT_EQ(FindObjectOfType<Base>(), nullptr);
    EXPECT_EQ(GameObject::Find("On")->name(), "On");
}

TEST_F(EngineTest, ExceptionInACallbackIsLoggedAndTheFrameGoesOn)
{
    Engine engine;
    // A failed Awake does not switch the component off: its Update is still called, and throws, in
    // both frames.
    struct Thrower : Component
    {
        void Awake() override { throw std::runtime_error("awake failed"); }
        void Update() override { throw std::runtime_error("update failed"); }
    };
    LogCapture log;
    auto bad = GameObject::Create("Bad");
    EXPECT_NO_THROW(bad->AddComponent<Thrower>());
    auto after = GameObject::Create("After")->AddComponent<Counter>();
    int hooks = 0;
    // The throwing hook is added first, so the second hook's count shows that the others still run
    // after a failure.
    engine.frameHooks.Add([] { throw std::logic_error("hook failed"); });
    engine.frameHooks.Add([&] { ++hooks; });
    engine.Step();
    engine.Step();
    EXPECT_EQ(after->updates, 2);
    EXPECT_EQ(hooks, 2);
    EXPECT_EQ(log.count(LogType::Exception), 5u); // Awake, two Updates, two hooks
    auto lines = log.lines();
    // Entries are in the order of the failures, so the first comes from AddComponent and the
    // second from the first frame's Update. The message is the exception's type name followed by
    // its text; the callback and the object's name are in the stack trace.
    EXPECT_EQ(lines[0].message, "std::runtime_error: awake failed");
    EXPECT_NE(lines[1].stackTrace.find("Update of 'Bad'"), std::string::npos) << lines[1].stackTrace;
}

TEST_F(EngineTest, EnginesNestAndTearDownTheirWorld)
{
    // Declared ahead of both engines because their teardown still writes OnDisable and OnDestroy
    // lines into it.
    Journal j;
    std::string folder;
    {
        Engine outer;
        GameObject::Create("Outer")->AddComponent<Probe>(&j);
        {
            EngineConfig cfg;
            cfg.platform = "LinuxPlayer";
            Engine inner(cfg);
            EXPECT_EQ(&Engine::Current(), &inner);
            EXPECT_EQ(Application::platform(), "LinuxPlayer");
            // Lookups search the current engine's world, so the outer object cannot be found until
            // the inner engine is gone.
            EXPECT_EQ(GameObject::Find("Outer"), nullptr);
            GameObject::Create("Inner")->AddComponent<Probe>(&j);
            folder = Application::persistentDataPath();
            EXPECT_TRUE(std::filesystem::is_directory(folder));
        }
        EXPECT_FALSE(std::filesystem::exists(folder)) << "the default data folder is temporary";
        EXPECT_EQ(&Engine::Current(), &outer);
        // The outer engine was built with the default configuration, whose platform counts as
        // mobile; the inner engine's "LinuxPlayer" ended with it.
        EXPECT_TRUE(Application::isMobilePlatform());
        EXPECT_NE(GameObject::Find("Outer"), nullptr);
    }
    EXPECT_FALSE(Engine::HasCurrent());
    EXPECT_THROW(Engine::Current(), std::logic_error);
    EXPECT_EQ(j, (Journal{"Outer:Awake", "Outer:OnEnable", "Inner:Awake", "Inner:OnEnable", "Inner:OnDisable",
                     "Inner:OnDestroy", "Outer:OnDisable", "Outer:OnDestroy"}));
}

TEST_F(EngineTest, EventHandlersRemovedInsideARaiseAreSkippedAndOutsideGoAtOnce)
{
    Event<int> e;
    std::vector<std::string> seen;
    // The tokens are declared up front and captured by reference because the first handler removes
    // b, whose token is assigned after that handler has been added.
    Event<int>::Token a = 0, b = 0, c = 0;
    a = e.Add([&](int) {
        seen.push_back("a");
        EXPECT_TRUE(e.Remove(b));
        // The handler removes itself while it is running and then goes on using its captures, so
        // the event has to keep the function intact until it returns.
        EXPECT_TRUE(e.Remove(a));
        e.Add([&](int) { seen.push_back("late"); });
    });
    b = e.Add([&](int) { seen.push_back("b"); });
    c = e.Add([&](int) { seen.push_back("c"); });
    e.Raise(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "c"}));
    // The two left are c and "late". A handler added during a raise is counted but is first called
    // by the next raise, which is why seen holds no "late" yet.
    EXPECT_EQ(e.Count(), 2u);
    EXPECT_FALSE(e.Remove(b));
    EXPECT_TRUE(e.Remove(c));
    EXPECT_FALSE(e.Remove(c));
    seen.clear();
    e.Raise(2);
    EXPECT_EQ(seen, (std::vector<std::string>{"late"}));
    e.Clear();
    EXPECT_EQ(e.Count(), 0u);
}

TEST_F(EngineTest, QuitFocusAndLogEvents)
{
    Engine engine;
    Journal j;
    struct AppProbe : Component
    {
        Journal* j = nullptr;
        void OnApplicationFocus(bool f) override { j->push_back(f ? "focus" : "blur"); }
        void OnApplicationQuit() override { j->push_back("OnApplicationQuit"); }
        void Update() override
        {
            // Quit is only a request: the frame it was made in is finished, and Run then stops at
            // 2 of its 10 frames.
            if (Time::frameCount() == 2)
                Application::Quit();
        }
    };
    GameObject::Create("App")->AddComponent<AppProbe>()->j = &j;
    Application::focusChanged().Add([&](bool f) { j.push_back(f ? "focusChanged(1)" : "focusChanged(0)"); });
    Application::quitting().Add([&] { j.push_back("quitting"); });
    auto token = Application::logMessageReceived().Add(
        [&](const std::string& m, const std::string&, LogType t) { j.push_back(LogTypeName(t) + (":" + m)); });
    // Components hear of the focus change before the subscribers of focusChanged do, and quitting
    // keeps the same order: OnApplicationQuit first, then the event.
    Application::RaiseFocus(false);
    Debug::LogWarning("careful");
    // After the removal the second warning must leave no line in the journal.
    Application::logMessageReceived().Remove(token);
    Debug::LogWarning("unheard");
    engine.Run(10);
    EXPECT_EQ(Time::frameCount(), 2) << "the run ends after the frame that asked to quit";
    EXPECT_TRUE(engine.quitRequested());
    EXPECT_FALSE(Application::isFocused());
    EXPECT_EQ(j, (Journal{"blur", "focusChanged(0)", "Warning:careful", "OnApplicationQuit", "quitting"}));
}

TEST_F(EngineTest, ResourcesResolveExtensionsInsideThePackage)
{
    // The process id keeps test runs that go on at the same time out of each other's folder.
    auto dir = std::filesystem::temp_directory_path() / ("tessary-res-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "sub");
    auto write = [&](const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; };
    write("BuildConfig.json", "{\"a\":1}");
    write("sub/notes.txt", "hello");
    // The length is given because the text starts with a zero byte; built from the bare literal,
    // the string would be empty.
    write("blob.bytes", std::string("\0\1", 2));
    write("plain", "no extension");
    EngineConfig cfg;
    cfg.resourcesPath = dir;
    Engine engine(cfg);
    // Names are given without an extension and match .json, .txt and .bytes files as well as a
    // file that has none.
    EXPECT_EQ(Resources::LoadText("BuildConfig"), "{\"a\":1}");
    EXPECT_EQ(Resources::LoadText("sub/notes"), "hello");
    EXPECT_EQ(Resources::LoadText("blob"), std::string("\0\1", 2));
    EXPECT_EQ(Resources::LoadText("plain"), "no extension");
    EXPECT_EQ(Resources::LoadText("missing"), std::nullopt);
    // The path leads to a file that loads under its plain name, so the empty result comes from the
    // ".." being refused and not from a missing file. The absolute path below is likewise that of
    // an existing file.
    EXPECT_EQ(Resources::LoadText("sub/../BuildConfig"), std::nullopt);
    EXPECT_EQ(Resources::LoadText((dir / "plain").string()), std::nullopt);
    std::filesystem::remove_all(dir);
}

namespace {

// Components with a chosen set of frame handlers, run one by one by the engine or, as
// members of a batch, by it: every call is journalled as "<tag>:<kind>".
struct Walked
{
    // The journal is not owned and has to outlive the component. The handlers field is a bit mask,
    // and note() writes a line only for a kind whose bit is set, such as "c5:U" for an update of
    // c5.
    Journal* journal;
    std::string tag;
    uint8_t handlers;
    void note(uint8_t kind, const char* what)
    {
        if (handlers & kind)
            journal->push_back(tag + ":" + what);
    }
};

class OneByOne : public Component, public Walked
{
public:
    // The engine is told the same mask that note() checks, although all three handlers are
    // overridden here.
    OneByOne(Walked w) : Walked(w) { SetFrameHandlers(w.handlers); }
    void FixedUpdate() override { note(kFixedUpdateHandler, "F"); }
    void Update() override { note(kUpdateHandler, "U"); }
    void LateUpdate() override { note(kLateUpdateHandler, "L"); }
};

class Member;

// Stands in for an engine layer that runs its members' handlers itself. Joined collects the
// members, and RunFrameHandlers receives the two ends of a stretch and walks the list between
// them. The pointers do not own the members.
class Batch : public FrameBatch
{
public:
    std::vector<Member*> members;
    int runs = 0;
    void RunFrameHandlers(uint8_t kind, const char* where, Component& first, Component& last) override;
    void Joined(Component& c) override;
    void Compacted() override {}
};

class Member : public Component, public Walked
{
public:
    Member(Walked w, Batch* batch) : Walked(w), batch(batch) { SetFrameHandlers(w.handlers); }
    Batch* batch;
    // Returning the batch here is what ties the component to it; the members list is then filled
    // through Joined.
    FrameBatch* frameBatch() override { return batch; }
    bool ready() const { return frameReady(); }
};

// Appending keeps the list in creation order, which the walk from first to last depends on. The
// cast holds because Member is the one class here that hands out a Batch.
void Batch::Joined(Component& c) { members.push_back(static_cast<Member*>(&c)); }

void Batch::RunFrameHandlers(uint8_t kind, const char* where, Component& first, Component& last)
{
    // One run is one call for one stretch; the test compares the total with the number of
    // stretches it works out itself.
    ++runs;
    auto a = std::find(members.begin(), members.end(), &first), b = std::find(members.begin(), members.end(), &last);
    // Both ends must be members and in order. On failure the ASSERT returns from this function, so
    // the loop below does not run past the end of the list.
    ASSERT_TRUE(a != members.end() && b != members.end() && a <= b);
    // The last member is included. A stretch may also hold members that are disabled or lack this
    // handler: ready() passes over the former and note() over the latter.
    for (auto it = a; it <= b; ++it)
        if ((*it)->ready())
            (*it)->note(kind, where[0] == 'F' ? "F" : where[0] == 'U' ? "U" : "L");
}

} // namespace

// The walks call every handler in creation order, whether a batch or the engine makes the
// call: a batch gets each stretch of its members that no other component with that handler
// interrupts (components without it do not), in one call.
TEST_F(EngineTest, WalksKeepCreationOrderAcrossBatchesAndComponentsWithoutHandlers)
{
    Batch batches[2]; // outlive the engine, as the engine's layers do
    Engine engine;
    Journal journal;
    auto go = GameObject::Create("walked");
    struct Made
    {
        std::string tag;
        uint8_t handlers;
        int batch; // -1: one by one
        bool enabled;
    };
    std::vector<Made> made;
    uint32_t seed = 12345;
    // A small generator with a fixed seed, so each run builds the same 300 components. The seed
    // wraps at 32 bits, bits 16 to 30 are taken, and the result lies between 0 and m - 1.
    auto next = [&](uint32_t m) { return ((seed = seed * 1103515245u + 12345u) >> 16 & 0x7fff) % m; };
    for (int i = 0; i < 300; ++i)
    {
        // Long stretches of members, broken now and then, so both the 8-at-a-time and the
        // one-at-a-time paths of the walk meet every case.
        Made m{"c" + std::to_string(i), uint8_t(next(8)), next(10) < 7 ? int(next(2)) : -1, next(10) != 0};
        // About half of the components run one by one lose their handlers. These must not break a
        // batch's stretch, while those that keep a handler do.
        if (m.batch == -1 && next(2))
            m.handlers = 0;
        Walked w{&journal, m.tag, m.handlers};
        std::shared_ptr<Component> c;
        if (m.batch < 0)
            c = std::make_shared<OneByOne>(w);
        else
            c = std::make_shared<Member>(w, &batches[m.batch]);
        c->set_enabled(m.enabled);
        // Takes a component that is already built, since these need constructor arguments and had
        // their enabled flag set beforehand.
        go->AddComponentInstance(c);
        made.push_back(m);
    }
    // This frame gets Start out of the way. The journal and the run counts are then reset, so that
    // just the next frame is measured.
    engine.Step(0.0f); // Start
    journal.clear();
    for (Batch& b : batches)
        b.runs = 0;
    Time::set_fixedDeltaTime(0.02f);
    engine.Step(0.02f); // one fixed step
    Journal expected;
    int stretches = 0;
    // The kinds are listed in the order a frame runs them: all FixedUpdate calls, then all Update
    // calls, then all LateUpdate calls.
    for (auto [kind, what] : {std::pair{Component::kFixedUpdateHandler, "F"}, std::pair{Component::kUpdateHandler, "U"},
             std::pair{Component::kLateUpdateHandler, "L"}})
    {
        for (const Made& m : made)
            if (m.enabled && (m.handlers & kind))
                expected.push_back(m.tag + ":" + what);
        // A stretch opens at a member with the handler and runs on over its batch's members and
        // over components without the handler, up to its batch's last member before a stop.
        for (size_t i = 0; i < made.size(); ++i)
        {
            // The enabled flag is left out on purpose of the count: a disabled component with the
            // handler still opens or breaks a stretch. Take A and B of batch 0, then a lone
            // component with the handler, then C of batch 0: A to B is one stretch and C another,
            // so two.
            if (!(made[i].handlers & kind) || made[i].batch < 0)
                continue;
            size_t last = i;
            for (size_t j = i + 1; j < made.size(); ++j)
                if (made[j].batch == made[i].batch)
                    last = j;
                else if (made[j].handlers & kind)
                    break;
            ++stretches;
            // Skipping ahead misses nothing: what lies between is either of the same batch or has
            // no such handler.
            i = last;
        }
    }
    EXPECT_EQ(journal, expected);
    // A higher total would mean that a stretch was split over several calls, a lower one that some
    // were joined or left out.
    EXPECT_EQ(batches[0].runs + batches[1].runs, stretches);
}
