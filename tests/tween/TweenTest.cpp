// The tween layer on the fixed clock: when tweens start, how sequences order their elements,
// loops, time sources, kill against complete, targets, handles and eases.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "tween/Tween.h"

namespace {

using engine::Ease;
using engine::LoopType;
using engine::Tween;
using engine::Tweens;

// A float that tweens write, with a log of what happened to it.
struct Box
{
    float value = 0;
    int reads = 0, writes = 0;
    std::vector<std::string> log;

    Tween To(float to, float duration)
    {
        return Tweens::To([this] { ++reads; return value; },
            [this](float v) { ++writes; value = v; }, to, duration)
            .SetEase(Ease::Linear);
    }
    std::function<void()> Note(std::string what)
    {
        return [this, what] { log.push_back(what); };
    }
};

// Frames here may be long: the engine's cap on one frame's game time is raised.
engine::EngineConfig LongFrames()
{
    engine::EngineConfig c;
    c.maximumDeltaTime = 10;
    return c;
}

class TweenTest : public ::testing::Test
{
protected:
    engine::Engine eng{LongFrames()};
    Box box;
};

TEST_F(TweenTest, StartsAtTheNextUpdateReadingStartValuesThen)
{
    box.value = 2;
    Tween t = box.To(12, 1).OnStart(box.Note("start"));
    box.value = 4; // the start value is read when the tween starts, not when it is made
    EXPECT_EQ(box.reads, 0);
    eng.Step(0.25f);
    EXPECT_EQ(box.reads, 1);
    EXPECT_EQ(box.log, std::vector<std::string>{"start"});
    EXPECT_NEAR(box.value, 4 + 8 * 0.25f, 1e-5);
    EXPECT_TRUE(t.IsActive());
    eng.Step(0.75f);
    EXPECT_FLOAT_EQ(box.value, 12);
    EXPECT_FALSE(t.IsActive());
}

// A component that makes a tween in its Update: the tween moves in that frame's tween phase.
struct Maker : engine::Component
{
    Box* box = nullptr;
    void Update() override
    {
        if (engine::Time::frameCount() == 1)
            box->To(10, 1);
    }
};

TEST_F(TweenTest, TweensMadeInsideAnUpdateWaitForTheNextOne)
{
    Box other;
    // Made from a tween's callback, inside the tween update: it waits a whole frame.
    box.To(1, 0).OnComplete([&] { other.To(10, 1); });
    eng.Step(0.5f);
    EXPECT_EQ(other.reads, 0);
    eng.Step(0.5f);
    EXPECT_EQ(other.reads, 1);
    EXPECT_NEAR(other.value, 5, 1e-5);

    // Made by a component's Update, before the tween phase of the same frame: it starts then.
    Box third;
    auto go = engine::GameObject::Create("maker");
    go->AddComponent<Maker>()->box = &third;
    engine::Engine inner{LongFrames()}; // a fresh frame count
    auto go2 = engine::GameObject::Create("maker");
    go2->AddComponent<Maker>()->box = &third;
    inner.Step(0.5f);
    EXPECT_EQ(third.reads, 1);
    EXPECT_NEAR(third.value, 5, 1e-5);
}

TEST_F(TweenTest, SequencesRunElementsInOrderAndZeroLengthOnesAllAtOnce)
{
    Box a, b;
    Tween seq = Tweens::Sequence();
    seq.OnStart(box.Note("seq start"))
        .AppendCallback(box.Note("cb1"))
        .Append(a.To(5, 0).OnStart(box.Note("a start")).OnComplete(box.Note("a done")))
        .AppendCallback(box.Note("cb2"))
        .AppendInterval(0.5f)
        .AppendInterval(-3) // counts as 0
        .AppendInterval(std::nanf(""))
        .AppendCallback(box.Note("cb3"))
        .Append(b.To(10, 1).OnComplete(box.Note("b done")))
        .AppendCallback(box.Note("cb4"))
        .OnComplete(box.Note("seq done"));
    eng.Step(0.25f);
    EXPECT_EQ(box.log, (std::vector<std::string>{"seq start", "cb1", "a start", "a done", "cb2"}));
    EXPECT_FLOAT_EQ(a.value, 5);
    EXPECT_EQ(b.reads, 0); // not reached: its start value is read when it begins
    b.value = 2;
    eng.Step(0.5f); // 0.75: cb3, b runs for 0.25
    EXPECT_EQ(box.log.back(), "cb3");
    EXPECT_EQ(b.reads, 1);
    EXPECT_NEAR(b.value, 2 + 8 * 0.25f, 1e-5);
    eng.Step(1.0f); // past the end
    EXPECT_FLOAT_EQ(b.value, 10);
    EXPECT_EQ(box.log, (std::vector<std::string>{"seq start", "cb1", "a start", "a done", "cb2",
                           "cb3", "b done", "cb4", "seq done"}));
    EXPECT_FALSE(seq.IsActive());

    // An empty sequence is valid: it starts and completes in its first update.
    Box empty;
    Tween none = Tweens::Sequence().OnStart(empty.Note("start")).OnComplete(empty.Note("done"));
    EXPECT_TRUE(none.IsActive());
    eng.Step(0);
    EXPECT_EQ(empty.log, (std::vector<std::string>{"start", "done"}));
    EXPECT_FALSE(none.IsActive());
}

struct LoopCase
{
    const char* name;
    int loops;
    LoopType type;
    std::vector<float> steps;    // frame times
    std::vector<float> expected; // the value after each frame
    bool activeAfter;
};

TEST_F(TweenTest, LoopsOnTweens)
{
    // A linear tween from 0 to 10 over 1 s.
    const LoopCase cases[] = {
        {"once", 1, LoopType::Restart, {0.5f, 0.75f}, {5, 10}, false},
        {"zero reads as once", 0, LoopType::Restart, {0.5f, 0.75f}, {5, 10}, false},
        {"restart", 3, LoopType::Restart, {0.5f, 0.75f, 1.0f, 1.0f}, {5, 2.5f, 2.5f, 10}, false},
        {"back and forth", 2, LoopType::BackAndForth, {0.5f, 0.75f, 0.5f, 0.25f}, {5, 7.5f, 2.5f, 0}, false},
        {"incremental", 3, LoopType::Incremental, {0.5f, 1.0f, 1.5f}, {5, 15, 30}, false},
        {"endless", -1, LoopType::Restart, {0.5f, 1.0f, 9.25f}, {5, 5, 7.5f}, true},
        {"other types restart", 2, static_cast<LoopType>(7), {0.5f, 1.0f}, {5, 5}, true},
        {"several loops in one update", 4, LoopType::Incremental, {3.5f}, {35}, true},
    };
    for (const auto& c : cases)
    {
        Box b;
        Tween t = b.To(10, 1).SetLoops(c.loops, c.type);
        for (size_t k = 0; k < c.steps.size(); ++k)
        {
            eng.Step(c.steps[k]);
            EXPECT_NEAR(b.value, c.expected[k], 1e-4) << c.name << " after frame " << k;
        }
        EXPECT_EQ(t.IsActive(), c.activeAfter) << c.name;
        t.Kill();
    }
}

TEST_F(TweenTest, AnUpdateCoveringSeveralLoopsRunsEach)
{
    int updates = 0, completes = 0;
    box.To(10, 1).SetLoops(3).OnUpdate([&] { ++updates; }).OnComplete([&] { ++completes; });
    eng.Step(5);
    EXPECT_EQ(updates, 3); // one write per loop
    EXPECT_EQ(completes, 1);
    EXPECT_FLOAT_EQ(box.value, 10);

    // An endless timeline of length 0 runs one loop per update.
    int calls = 0;
    Tween endless = Tweens::Sequence().AppendCallback([&] { ++calls; }).SetLoops(-1);
    eng.Step(0.1f);
    eng.Step(0.1f);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(endless.IsActive());
    endless.Kill();
    // A finite one runs all its loops in one update.
    calls = 0;
    Tweens::Sequence().AppendCallback([&] { ++calls; }).SetLoops(4);
    eng.Step(0.1f);
    EXPECT_EQ(calls, 4);
}

TEST_F(TweenTest, LoopsOnSequences)
{
    // Two steps: a to 10 over 1 s, then b to 20 over 1 s; a callback between them.
    struct SeqCase
    {
        const char* name;
        int loops;
        LoopType type;
        std::vector<float> steps;
        std::vector<std::pair<float, float>> expected; // (a, b) after each frame
        int callbacks;
    };
    const SeqCase cases[] = {
        {"restart puts its tweens back", 2, LoopType::Restart, {1.5f, 0.75f, 1.0f, 5.0f},
            {{10, 10}, {2.5f, 0}, {10, 5}, {10, 20}}, 2},
        {"back and forth plays the second pass backwards", 2, LoopType::BackAndForth,
            {1.5f, 1.0f, 1.0f, 1.0f}, {{10, 10}, {10, 10}, {5, 0}, {0, 0}}, 1},
        {"incremental moves each tween by its change", 2, LoopType::Incremental,
            {2.0f, 0.5f, 1.5f}, {{10, 20}, {15, 20}, {20, 40}}, 2},
    };
    for (const auto& c : cases)
    {
        Box a, b;
        int calls = 0;
        Tween seq = Tweens::Sequence()
                        .Append(a.To(10, 1))
                        .AppendCallback([&] { ++calls; })
                        .Append(b.To(20, 1))
                        .SetLoops(c.loops, c.type);
        for (size_t k = 0; k < c.steps.size(); ++k)
        {
            eng.Step(c.steps[k]);
            EXPECT_NEAR(a.value, c.expected[k].first, 1e-4) << c.name << " a, frame " << k;
            EXPECT_NEAR(b.value, c.expected[k].second, 1e-4) << c.name << " b, frame " << k;
        }
        EXPECT_EQ(calls, c.callbacks) << c.name;
        EXPECT_FALSE(seq.IsActive()) << c.name;
    }
}

TEST_F(TweenTest, NestedTweensKeepEaseAndLoopsButRunOnTheSequenceTime)
{
    // The nested tween asks for manual updates and independence: the sequence decides.
    Box a;
    Tween inner = a.To(10, 1).SetLoops(2, LoopType::BackAndForth).SetManualUpdate().SetEase(Ease::InQuad);
    Tween seq = Tweens::Sequence().Append(inner);
    engine::Time::set_timeScale(0.5f);
    eng.Step(1); // 0.5 s of sequence time: in-quad at 0.5
    EXPECT_NEAR(a.value, 2.5f, 1e-4);
    eng.Step(2); // 1.5 s: backwards at 0.5
    EXPECT_NEAR(a.value, 2.5f, 1e-4);
    eng.Step(1);
    EXPECT_NEAR(a.value, 0, 1e-4);
    EXPECT_FALSE(seq.IsActive());
    EXPECT_FALSE(inner.IsActive()); // dies with its sequence
}

TEST_F(TweenTest, IndependentTweensRunAtTimeScaleZeroAndManualOnesOnlyByHand)
{
    Box scaled, independent, manual;
    scaled.To(10, 1);
    independent.To(10, 1).SetTimeScaleIndependent();
    Tween m = manual.To(10, 1).SetManualUpdate();
    engine::Time::set_timeScale(0);
    eng.Step(0.5f);
    EXPECT_EQ(scaled.reads, 1); // started, but no time passed for it
    EXPECT_FLOAT_EQ(scaled.value, 0);
    EXPECT_NEAR(independent.value, 5, 1e-5);
    EXPECT_EQ(manual.reads, 0);
    Tweens::ManualUpdate(0.25f, 0.75f);
    EXPECT_NEAR(manual.value, 2.5f, 1e-5); // scaled time of the manual update
    m.SetTimeScaleIndependent();
    Tweens::ManualUpdate(0.25f, 0.5f);
    EXPECT_NEAR(manual.value, 7.5f, 1e-5);
    EXPECT_THROW(Tweens::ManualUpdate(-1, 0), std::invalid_argument);
    EXPECT_THROW(Tweens::ManualUpdate(0, std::nanf("")), std::invalid_argument);
    EXPECT_THROW(Tweens::ManualUpdate(INFINITY, 0), std::invalid_argument);
    EXPECT_NEAR(manual.value, 7.5f, 1e-5);
}

TEST_F(TweenTest, KillStopsAtOnceWhileCompleteFinishesWithEveryCallbackOnce)
{
    Box killed;
    Tween k = killed.To(10, 1).OnComplete(killed.Note("done"));
    eng.Step(0.5f);
    k.Kill();
    eng.Step(1);
    EXPECT_NEAR(killed.value, 5, 1e-5);
    EXPECT_TRUE(killed.log.empty());

    // Complete from the middle of a sequence: the rest runs in order, each callback once.
    Box a, b;
    Tween seq = Tweens::Sequence()
                    .AppendCallback(box.Note("cb1"))
                    .Append(a.To(10, 1).OnComplete(box.Note("a done")))
                    .AppendCallback(box.Note("cb2"))
                    .AppendInterval(3)
                    .Append(b.To(20, 1).OnStart(box.Note("b start")).OnComplete(box.Note("b done")))
                    .AppendCallback(box.Note("cb3"))
                    .OnComplete(box.Note("seq done"))
                    .SetLoops(3, LoopType::Incremental);
    eng.Step(0.5f);
    seq.Complete();
    EXPECT_EQ(box.log, (std::vector<std::string>{
                           "cb1", "a done", "cb2", "b start", "b done", "cb3", "seq done"}));
    EXPECT_FLOAT_EQ(a.value, 30); // the final state of three incremental loops
    EXPECT_FLOAT_EQ(b.value, 60);
    EXPECT_FALSE(seq.IsActive());

    // Kill(true) completes a tween that has not started: it starts first.
    Box fresh;
    fresh.value = 1;
    Tween f = fresh.To(3, 1).OnStart(fresh.Note("start")).OnComplete(fresh.Note("done"));
    f.Kill(true);
    EXPECT_EQ(fresh.log, (std::vector<std::string>{"start", "done"}));
    EXPECT_FLOAT_EQ(fresh.value, 3);
    // An endless tween counts as one loop.
    Box endless;
    Tween e = endless.To(10, 1).SetLoops(-1, LoopType::Incremental);
    eng.Step(2.5f);
    e.Complete();
    EXPECT_FLOAT_EQ(endless.value, 10);
}

TEST_F(TweenTest, KillAndCompleteFromATweensOwnCallbacks)
{
    // Kill from OnUpdate: nothing more is written.
    Tween self;
    self = box.To(10, 1).OnUpdate([&] {
        if (box.value > 4)
            self.Kill();
    });
    for (int i = 0; i < 10; ++i)
        eng.Step(0.25f);
    EXPECT_NEAR(box.value, 5, 1e-5);
    EXPECT_EQ(box.writes, 2);

    // Complete from OnUpdate, and again from OnComplete: one completion.
    Box c;
    int completes = 0;
    Tween ct;
    ct = c.To(10, 1)
             .OnUpdate([&] { ct.Complete(); })
             .OnComplete([&] {
                 ++completes;
                 ct.Complete();
                 Tweens::Complete(nullptr);
             });
    eng.Step(0.1f);
    EXPECT_EQ(completes, 1);
    EXPECT_FLOAT_EQ(c.value, 10);

    // A kill while completing stops the completion there.
    Box a, b;
    Tween seq;
    seq = Tweens::Sequence()
              .Append(a.To(10, 1).OnComplete([&] { seq.Kill(); }))
              .Append(b.To(10, 1))
              .OnComplete(a.Note("seq done"));
    seq.Complete();
    EXPECT_FLOAT_EQ(a.value, 10);
    EXPECT_EQ(b.reads, 0);
    EXPECT_TRUE(a.log.empty());
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenTest, KillingByTargetStopsNestedTweensAndTheSequenceGoesOn)
{
    auto x = engine::GameObject::Create("x");
    auto y = engine::GameObject::Create("y");
    Box a, b, c;
    Tween seq = Tweens::Sequence()
                    .Append(a.To(10, 1).SetTarget(x))
                    .Append(b.To(10, 1).SetTarget(y))
                    .OnComplete(box.Note("seq done"));
    Tween loose = c.To(10, 1).SetTarget(x);
    eng.Step(0.5f);
    EXPECT_EQ(Tweens::Kill(x.get()), 2);
    EXPECT_FALSE(loose.IsActive());
    EXPECT_TRUE(seq.IsActive());
    eng.Step(1.0f);
    EXPECT_NEAR(a.value, 5, 1e-5); // stopped where it was
    EXPECT_NEAR(b.value, 5, 1e-5); // the sequence went on to b
    eng.Step(1.0f);
    EXPECT_FLOAT_EQ(b.value, 10);
    EXPECT_EQ(box.log, std::vector<std::string>{"seq done"});
    EXPECT_EQ(Tweens::Kill(x.get()), 0);

    // Completing by target.
    Box d;
    d.To(10, 1).SetTarget(y).OnComplete(d.Note("done"));
    EXPECT_EQ(Tweens::Complete(y.get()), 1);
    EXPECT_FLOAT_EQ(d.value, 10);
    EXPECT_EQ(d.log, std::vector<std::string>{"done"});
}

TEST_F(TweenTest, DeadHandlesAndDestroyedTargets)
{
    Tween t = box.To(10, 1);
    t.Kill();
    EXPECT_FALSE(t.IsActive());
    t.SetEase(Ease::InBack).SetLoops(3).OnComplete(box.Note("x")).Kill(true); // all no-ops
    t.Complete();
    EXPECT_TRUE(box.log.empty());
    Tween seq = Tweens::Sequence();
    EXPECT_THROW(seq.Append(t), std::logic_error);
    EXPECT_THROW(seq.Append(Tween()), std::logic_error);
    // A slot reused by a new tween does not answer to the old handle.
    Box other;
    Tween fresh = other.To(5, 1);
    t.Kill();
    EXPECT_TRUE(fresh.IsActive());
    EXPECT_FALSE(fresh == t);
    // Appending a started, nested or sequence tween raises; so does appending to a started one.
    eng.Step(0.1f);
    EXPECT_THROW(Tweens::Sequence().Append(fresh), std::logic_error);
    Tween s2 = Tweens::Sequence();
    Tween loose = box.To(1, 1);
    s2.Append(loose);
    EXPECT_THROW(Tweens::Sequence().Append(loose), std::logic_error);
    EXPECT_THROW(s2.Append(Tweens::Sequence()), std::logic_error);
    EXPECT_THROW(s2.Append(s2), std::logic_error);
    eng.Step(0.1f);
    EXPECT_THROW(s2.Append(box.To(1, 1)), std::logic_error);

    // A destroyed target kills its tween at the next update, without a write.
    auto go = engine::GameObject::Create("doomed");
    Box d;
    Tween dt = d.To(10, 1).SetTarget(go).OnComplete(d.Note("done"));
    eng.Step(0.5f);
    int writes = d.writes;
    engine::Object::DestroyImmediate(go);
    eng.Step(0.1f);
    EXPECT_EQ(d.writes, writes);
    EXPECT_FALSE(dt.IsActive());
    EXPECT_TRUE(d.log.empty());
    // Tweens do not keep targets alive.
    std::weak_ptr<engine::GameObject> weak = go;
    go.reset();
    Box e;
    {
        auto tmp = engine::GameObject::Create("tmp");
        weak = tmp;
        e.To(1, 1).SetTarget(tmp);
        engine::Object::DestroyImmediate(tmp);
    }
    EXPECT_TRUE(weak.expired());
}

TEST_F(TweenTest, AnExceptionKillsItsTopLevelTweenAndOthersGoOn)
{
    engine::LogCapture log;
    engine::Debug::SetStderrEnabled(false);
    Box a, b, c;
    Tween seq = Tweens::Sequence()
                    .Append(a.To(10, 1).OnUpdate([] { throw std::runtime_error("boom"); }))
                    .Append(b.To(10, 1));
    Tween bad = Tweens::To([]() -> float { throw std::runtime_error("bad getter"); },
        [](float) {}, 1, 1);
    Tween fine = c.To(10, 1);
    eng.Step(0.5f);
    engine::Debug::SetStderrEnabled(true);
    EXPECT_TRUE(log.contains("boom"));
    EXPECT_TRUE(log.contains("bad getter"));
    EXPECT_FALSE(seq.IsActive());
    EXPECT_FALSE(bad.IsActive());
    EXPECT_TRUE(fine.IsActive());
    EXPECT_NEAR(c.value, 5, 1e-5);
    eng.Step(1);
    EXPECT_EQ(b.reads, 0);
}

const double kEaseTable[36][9] = {
    {0, 0.19, 0.4375, 0.51, 0.75, 0.8775, 0.96, 0.9975, 1}, // 0
    {0, 0.1, 0.25, 0.3, 0.5, 0.65, 0.8, 0.95, 1}, // 1
    {0, 0.0123116594, 0.0761204675, 0.108993476, 0.292893219, 0.477501435, 0.690983006, 0.921540904, 1}, // 2
    {0, 0.156434465, 0.382683432, 0.4539905, 0.707106781, 0.852640164, 0.951056516, 0.996917334, 1}, // 3
    {-0, 0.0244717419, 0.146446609, 0.206107374, 0.5, 0.72699525, 0.904508497, 0.99384417, 1}, // 4
    {0, 0.01, 0.0625, 0.09, 0.25, 0.4225, 0.64, 0.9025, 1}, // 5
    {0, 0.19, 0.4375, 0.51, 0.75, 0.8775, 0.96, 0.9975, 1}, // 6
    {0, 0.02, 0.125, 0.18, 0.5, 0.755, 0.92, 0.995, 1}, // 7
    {0, 0.001, 0.015625, 0.027, 0.125, 0.274625, 0.512, 0.857375, 1}, // 8
    {0, 0.271, 0.578125, 0.657, 0.875, 0.957125, 0.992, 0.999875, 1}, // 9
    {0, 0.004, 0.0625, 0.108, 0.5, 0.8285, 0.968, 0.9995, 1}, // 10
    {0, 0.0001, 0.00390625, 0.0081, 0.0625, 0.17850625, 0.4096, 0.81450625, 1}, // 11
    {0, 0.3439, 0.68359375, 0.7599, 0.9375, 0.98499375, 0.9984, 0.99999375, 1}, // 12
    {0, 0.0008, 0.03125, 0.0648, 0.5, 0.87995, 0.9872, 0.99995, 1}, // 13
    {0, 1e-05, 0.0009765625, 0.00243, 0.03125, 0.116029063, 0.32768, 0.773780937, 1}, // 14
    {0, 0.40951, 0.762695312, 0.83193, 0.96875, 0.994747812, 0.99968, 0.999999688, 1}, // 15
    {0, 0.00016, 0.015625, 0.03888, 0.5, 0.915965, 0.99488, 0.999995, 1}, // 16
    {0, 0.001953125, 0.00552427173, 0.0078125, 0.03125, 0.0883883476, 0.25, 0.707106781, 1}, // 17
    {0, 0.5, 0.823223305, 0.875, 0.96875, 0.988951457, 0.99609375, 0.998618932, 1}, // 18
    {0, 0.001953125, 0.015625, 0.03125, 0.5, 0.9375, 0.9921875, 0.999023438, 1}, // 19
    {0, 0.00501256289, 0.0317541634, 0.0460607986, 0.133974596, 0.240065792, 0.4, 0.6877501, 1}, // 20
    {0, 0.435889894, 0.661437828, 0.714142843, 0.866025404, 0.9367497, 0.979795897, 0.998749218, 1}, // 21
    {0, 0.0101020514, 0.0669872981, 0.1, 0.5, 0.857071421, 0.958257569, 0.997493719, 1}, // 22
    {0, 0.001953125, -0.00552427173, -0.00390625, -0.015625, 0.0441941738, -0.125, 0.353553391, 1}, // 23
    {0, 1.25, 0.911611652, 0.875, 1.015625, 0.994475728, 1.00195312, 0.999309466, 1}, // 24
    {0, 0.000339156597, 0.0119694444, 0.0239388888, 0.5, 1.03125, 1.00390625, 0.999023438, 1}, // 25
    {-0, -0.01431422, -0.0641365625, -0.08019954, -0.0876975, 0.0230038575, 0.29419776, 0.780591202, 1}, // 26
    {2.22044605e-16, 0.40882798, 0.817409688, 0.90713226, 1.0876975, 1.09261331, 1.04645056, 1.00391625, 1}, // 27
    {-0, -0.037518552, -0.0996818437, -0.078833484, 0.5, 1.01922585, 1.09255566, 1.01117709, 1}, // 28
    {0, 0.011875, 0.02734375, 0.069375, 0.234375, 0.07359375, 0.6975, 0.98109375, 1}, // 29
    {0, 0.075625, 0.47265625, 0.680625, 0.765625, 0.83265625, 0.94, 0.98453125, 1}, // 30
    {0, 0.03, 0.1171875, 0.045, 0.5, 0.8403125, 0.88625, 0.9940625, 1}, // 31
    {0, 0.5, 0.75, 0.5, 0.5, 0.75, 0, 0.75, 1}, // 32
    {0, 0.05, 0.1875, 0.15, 0.25, 0.4875, 0, 0.7125, 1}, // 33
    {0, 0.55, 0.8125, 0.65, 0.75, 0.9125, 0.8, 0.9875, 1}, // 34
    {0, 0.1, 0.375, 0.3, 0.5, 0.825, 0.6, 0.975, 1}, // 35
};

TEST(EaseTest, EveryEaseMatchesTheReferenceTableAndEndsAtZeroAndOne)
{
    const float ts[] = {0, 0.1f, 0.25f, 0.3f, 0.5f, 0.65f, 0.8f, 0.95f, 1};
    for (int e = 0; e < engine::kEaseCount; ++e)
    {
        EXPECT_EQ(engine::Evaluate(static_cast<Ease>(e), 0), 0) << e;
        EXPECT_EQ(engine::Evaluate(static_cast<Ease>(e), 1), 1) << e;
        for (int k = 0; k < 9; ++k)
            EXPECT_NEAR(engine::Evaluate(static_cast<Ease>(e), ts[k]), kEaseTable[e][k], 2e-5)
                << "ease " << e << " at " << ts[k];
    }
    EXPECT_EQ(engine::EaseFromNumber(36), Ease::Default);
    EXPECT_EQ(engine::EaseFromNumber(-1), Ease::Default);
    EXPECT_EQ(engine::EaseFromNumber(27), Ease::OutBack);
}

} // namespace
