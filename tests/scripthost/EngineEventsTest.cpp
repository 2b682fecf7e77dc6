// The engine-layer events that script-bound components forward: the animator's state steps
// and clip events, and injected 2D trigger and particle-collision events.
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "anim/Animator.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "physics2d/Physics2D.h"

using namespace engine;

namespace {

// These tests drive animator layers and injected physics events through a real engine and check
// who hears what, in which order. Recorder, attached to animator states, and Receiver, attached to
// game objects, both append one line per callback to this shared trace. Each test compares the
// whole trace with a literal list, so a missing, repeated or reordered callback fails it. The
// fixture empties the trace and builds a new engine before each test. Within a test, the trace has
// to be cleared before a new sequence is compared.
std::vector<std::string> g_trace;

// Labels its lines with a tag, so several recorders can share the trace and still be told apart.
struct Recorder : StateMachineBehaviour
{
    std::string tag;
    bool throwOnEnter = false;
    explicit Recorder(std::string t) : tag(std::move(t)) {}
    void Note(const char* step, const AnimatorStateInfo& si, int layer)
    {
        char time[32];
        // Two decimals absorb float rounding, so times can be compared as text: a quarter second
        // into a half-second clip reads 0.50.
        std::snprintf(time, sizeof time, "%.2f", si.normalizedTime);
        g_trace.push_back(tag + ":" + step + ":" + si.name + "@" + time + "/L" + std::to_string(layer));
    }
    void OnStateEnter(Animator*, const AnimatorStateInfo& si, int layer) override
    {
        // The note comes before the throw, so a failing enter still shows in the trace.
        Note("enter", si, layer);
        if (throwOnEnter)
            throw std::runtime_error("enter fails");
    }
    void OnStateUpdate(Animator*, const AnimatorStateInfo& si, int layer) override { Note("update", si, layer); }
    void OnStateExit(Animator*, const AnimatorStateInfo& si, int layer) override { Note("exit", si, layer); }
    void OnStateMove(Animator*, const AnimatorStateInfo& si, int layer) override { Note("move", si, layer); }
    void OnStateIK(Animator*, const AnimatorStateInfo& si, int layer) override { Note("ik", si, layer); }
};

// Stands in for a script-bound component. Animation events arrive by method name through
// CallMethod, while trigger and particle events arrive through their own overrides.
struct Receiver : Component
{
    std::string accepts = "OnAnimatorEvent";
    bool fails = false;
    bool CallMethod(const std::string& method, const std::string& text) override
    {
        // Returning false reports the method as not handled and leaves no trace; an event that no
        // component accepts is what the failure test expects to be logged as an error.
        if (method != accepts)
            return false;
        // Traced before the optional throw, so a failed delivery still counts as one that arrived.
        g_trace.push_back("event:" + text);
        if (fails)
            throw std::runtime_error("receiver fails");
        return true;
    }
    void OnTriggerEnter2D(Collider2D* other) override { Note("enter", other); }
    void OnTriggerStay2D(Collider2D* other) override { Note("stay", other); }
    void OnTriggerExit2D(Collider2D* other) override { Note("exit", other); }
    void OnParticleCollision(GameObject* other) override
    {
        g_trace.push_back(gameObject()->name() + ":particle:" + other->name());
        if (fails)
            throw std::runtime_error("receiver fails");
    }
    void Note(const char* what, Collider2D* other)
    {
        // The receiving object comes first and the other side last: "a:enter:b" means a heard that
        // b entered.
        g_trace.push_back(gameObject()->name() + ":" + what + ":" + other->gameObject()->name());
        if (fails)
            throw std::runtime_error("receiver fails");
    }
};

class EngineEvents : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Debug::SetStderrEnabled(false);
        EngineConfig config;
        config.maximumDeltaTime = 10; // clip spans of up to a second in one step
        world = std::make_unique<Engine>(config);
        // The tests step only a few seconds in total, so an interval of 100 s keeps fixed steps
        // out of them.
        Time::set_fixedDeltaTime(100);
        g_trace.clear();
    }
    void TearDown() override
    {
        // The engine goes first, so anything logged while it is torn down still falls under the
        // disabled stderr setting.
        world.reset();
        Debug::SetStderrEnabled(true);
    }
    std::unique_ptr<Engine> world;
};

AnimatorState MakeState(std::string name, float length, bool loop, std::vector<AnimationEvent> events = {},
    std::string next = "", float exitTime = 1)
{
    AnimatorState s;
    s.name = std::move(name);
    // The clip takes its name from s.name, which must already be set; the name parameter has been
    // moved from by now.
    s.clip = {s.name, length, loop, std::move(events)};
    s.nextState = std::move(next);
    // Exit time is a fraction of the clip, not seconds: 1 on a 0.5 s clip is reached after 0.5 s.
    s.exitTime = exitTime;
    return s;
}

} // namespace

TEST_F(EngineEvents, StateStepsFollowTheLayerTimeline)
{
    auto controller = std::make_shared<AnimatorController>();
    AnimatorLayer base;
    base.states = {MakeState("Idle", 0.5f, false, {}, "Run", 1.0f), MakeState("Run", 1.0f, true)};
    base.states[0].behaviours.push_back(std::make_shared<Recorder>("a"));
    base.states[1].behaviours.push_back(std::make_shared<Recorder>("b"));
    AnimatorLayer upper;
    upper.name = "Upper";
    // Only this layer asks for the IK pass, so only recorder "c" gets ik lines.
    upper.ikPass = true;
    upper.states = {MakeState("Aim", 1.0f, true), MakeState("Wave", 1.0f, false)};
    upper.defaultState = "Wave";
    upper.states[1].behaviours.push_back(std::make_shared<Recorder>("c"));
    // The list copies both layers, so the behaviours must be attached before this; the copies
    // share the same recorder objects.
    controller->layers = {base, upper};

    auto go = GameObject::Create("hero");
    auto animator = go->AddComponent<Animator>();
    animator->applyRootMotion = true;
    animator->set_runtimeAnimatorController(controller);
    // The default state is already reported before any step, though its enter callback comes only
    // during the first one: "c:enter" follows the lines of layer 0.
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(1).name, "Wave");
    EXPECT_EQ(animator->GetBehaviours<Recorder>().size(), 3u);

    world->Step(0.25f);
    world->Step(0.25f); // Idle reaches its exit time
    world->Step(0.25f); // Idle leaves, Run enters
    // Starts Idle halfway. The next 0.25 s adds 0.25 / 0.5 = 0.5, so Idle enters at 0.50 and
    // updates at 1.00, after Run has left at 0.25.
    animator->Play("Idle", 0, 0.5f);
    world->Step(0.25f);
    // Each step finishes layer 0 before layer 1. A transition gives exit, enter and update in one
    // step, and the new state already advances by that step: Run enters at 0.00 and updates at
    // 0.25.
    const std::vector<std::string> expected = {
        "a:enter:Idle@0.00/L0", "a:update:Idle@0.50/L0", "a:move:Idle@0.50/L0",
        "c:enter:Wave@0.00/L1", "c:update:Wave@0.25/L1", "c:move:Wave@0.25/L1", "c:ik:Wave@0.25/L1",
        "a:update:Idle@1.00/L0", "a:move:Idle@1.00/L0",
        "c:update:Wave@0.50/L1", "c:move:Wave@0.50/L1", "c:ik:Wave@0.50/L1",
        "a:exit:Idle@1.00/L0", "b:enter:Run@0.00/L0", "b:update:Run@0.25/L0", "b:move:Run@0.25/L0",
        "c:update:Wave@0.75/L1", "c:move:Wave@0.75/L1", "c:ik:Wave@0.75/L1",
        "b:exit:Run@0.25/L0", "a:enter:Idle@0.50/L0", "a:update:Idle@1.00/L0", "a:move:Idle@1.00/L0",
        "c:update:Wave@1.00/L1", "c:move:Wave@1.00/L1", "c:ik:Wave@1.00/L1",
    };
    EXPECT_EQ(g_trace, expected);

    AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Idle"));
    // The layer-qualified name matches too; the base layer was never named here, so this also pins
    // its default name.
    EXPECT_TRUE(info.IsName("Base Layer.Idle"));
    EXPECT_FALSE(info.IsName("Run"));

    // A disabled animator stands still.
    g_trace.clear();
    animator->set_enabled(false);
    world->Step(0.25f);
    EXPECT_TRUE(g_trace.empty());
}

TEST_F(EngineEvents, ClipEventsFireOncePerPass)
{
    struct Case
    {
        const char* what;
        AnimatorState state;
        std::vector<float> steps;
        std::vector<std::string> expected;
    };
    // Spans include their end but not their start, except that the entering update includes time
    // 0. In the looping case a 1.0 s step over a 0.5 s clip passes 0.25 and 0.75, giving two
    // events; the next 0.2 s stops at 1.2, short of 1.25. In the last case the event at 0.5
    // belongs to the second step and does not repeat in the third.
    const std::vector<Case> cases = {
        {"the start fires on the entering update", MakeState("S", 1, false, {{0, "OnAnimatorEvent", "zero"}}),
            {0.1f, 0.1f}, {"event:zero"}},
        {"a looping clip fires on every loop passed", MakeState("S", 0.5f, true, {{0.25f, "OnAnimatorEvent", "q"}}),
            {1.0f, 0.2f}, {"event:q", "event:q"}},
        {"events in one span fire in time order",
            MakeState("S", 1, false, {{0.6f, "OnAnimatorEvent", "late"}, {0.3f, "OnAnimatorEvent", "early"}}),
            {0.7f}, {"event:early", "event:late"}},
        {"a clip that ended fires its end once", MakeState("S", 0.5f, false, {{0.5f, "OnAnimatorEvent", "end"}}),
            {0.4f, 0.4f, 0.4f}, {"event:end"}},
        {"the boundary belongs to the earlier span", MakeState("S", 1, false, {{0.5f, "OnAnimatorEvent", "mid"}}),
            {0.25f, 0.25f, 0.25f}, {"event:mid"}},
    };
    for (const Case& c : cases)
    {
        g_trace.clear();
        auto controller = std::make_shared<AnimatorController>();
        controller->layers.push_back({"Base Layer", {c.state}, "", false});
        auto go = GameObject::Create("obj");
        go->AddComponent<Receiver>();
        go->AddComponent<Animator>()->set_runtimeAnimatorController(controller);
        for (float dt : c.steps)
            world->Step(dt);
        EXPECT_EQ(g_trace, c.expected) << c.what;
        // All cases share one engine, so an object left alive would keep animating and add its
        // events to the next case's trace.
        Object::DestroyImmediate(go);
    }
}

TEST_F(EngineEvents, FailuresAreLoggedAndTheRestStillRuns)
{
    LogCapture log;
    auto controller = std::make_shared<AnimatorController>();
    // Both events sit at time 0, so they fire in the entering step; no component accepts "Nobody".
    AnimatorState s = MakeState("S", 1, false, {{0, "OnAnimatorEvent", "hit"}, {0, "Nobody", "x"}});
    auto first = std::make_shared<Recorder>("first");
    first->throwOnEnter = true;
    s.behaviours = {first, std::make_shared<Recorder>("second")};
    controller->layers.push_back({"Base Layer", {s}, "", false});
    auto go = GameObject::Create("obj");
    go->AddComponent<Receiver>()->fails = true;
    go->AddComponent<Receiver>();
    go->AddComponent<Animator>()->set_runtimeAnimatorController(controller);
    world->Step(0.1f);
    // Events fall between the enter and update callbacks. The throwing recorder still gets its
    // update, and both receivers hear "hit" although the first one throws.
    const std::vector<std::string> expected = {"first:enter:S@0.00/L0", "second:enter:S@0.00/L0", "event:hit",
        "event:hit", "first:update:S@0.10/L0", "second:update:S@0.10/L0"};
    EXPECT_EQ(g_trace, expected);
    // One exception comes from the first recorder's enter and one from the first receiver; the
    // unclaimed event is logged as an error instead.
    EXPECT_EQ(log.count(LogType::Exception), 2u);
    EXPECT_TRUE(log.contains("AnimationEvent 'Nobody'"));
    EXPECT_EQ(log.count(LogType::Error), 1u);

    // Unknown states and layers change nothing.
    auto animator = go->GetComponent<Animator>();
    animator->Play("Missing");
    // The controller has a single layer, so index 3 is out of range; this and the missing state
    // each log one warning.
    animator->Play("S", 3);
    EXPECT_EQ(log.count(LogType::Warning), 2u);
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).name, "S");
}

TEST_F(EngineEvents, InjectedTriggersAndParticlesReachBothSides)
{
    auto a = GameObject::Create("a");
    auto ca = a->AddComponent<Collider2D>();
    a->AddComponent<Receiver>()->fails = true; // the next receiver still hears it
    a->AddComponent<Receiver>();
    auto b = GameObject::Create("b");
    auto cb = b->AddComponent<Collider2D>();
    auto rb = b->AddComponent<Receiver>();
    rb->set_enabled(false); // disabled components still receive

    LogCapture log;
    Physics2D::TriggerEnter(*ca, *cb);
    Physics2D::ParticleCollision(*b, *a);
    // The first argument's object hears the event first, and every receiver on an object is
    // called: a has two, so its lines come in pairs.
    EXPECT_EQ(g_trace, (std::vector<std::string>{"a:enter:b", "a:enter:b", "b:enter:a", "b:particle:a",
                           "a:particle:b", "a:particle:b"}));
    // The failing receiver on a throws once for the trigger and once for the particle collision.
    EXPECT_EQ(log.count(LogType::Exception), 2u);

    // A disabled collider starts and keeps no contact but still ends one; an inactive
    // object hears nothing.
    g_trace.clear();
    cb->set_enabled(false);
    Physics2D::TriggerEnter(*ca, *cb);
    Physics2D::TriggerStay(*ca, *cb);
    Physics2D::TriggerExit(*ca, *cb);
    b->SetActive(false);
    Physics2D::TriggerExit(*ca, *cb);
    // The first three lines come from the exit with the collider disabled. The last two come from
    // the exit after b went inactive: a still hears it, b does not.
    EXPECT_EQ(g_trace, (std::vector<std::string>{"a:exit:b", "a:exit:b", "b:exit:a", "a:exit:b", "a:exit:b"}));
}
