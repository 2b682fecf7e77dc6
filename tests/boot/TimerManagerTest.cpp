// The timer service driven frame by frame with a fixed clock: countdowns, next delays,
// removal and addition during the walks, errors, disposal and destruction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "Framework/Singleton/SingletonManager.h"
#include "Framework/Utils/ApplicationUtil.h"
#include "Framework/Utils/TimerManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "scriptlib/ScriptLib.h"

using tessary::TimerManager;

namespace {

class TimerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tessary::SingletonManager::ResetForTests();
        engine::Debug::SetStderrEnabled(false);
        engine::EngineConfig config;
        config.maximumDeltaTime = 10; // steps of whole seconds
        world = std::make_unique<engine::Engine>(config);
        timers = TimerManager::Instance();
    }
    void TearDown() override
    {
        // Destroy callbacks capture the tests' locals, which are gone by now.
        tessary::ApplicationUtil::ApplicationDestroy = true;
        timers.reset();
        world.reset();
        tessary::ApplicationUtil::ApplicationDestroy = false;
        engine::Debug::SetStderrEnabled(true);
    }

    // Runs `frames` frames of `dt` and records, per frame, how often `calls` grew.
    std::vector<int> Run(int frames, float dt, const int& calls)
    {
        std::vector<int> perFrame;
        for (int i = 0; i < frames; ++i)
        {
            int before = calls;
            world->Step(dt);
            perFrame.push_back(calls - before);
        }
        return perFrame;
    }

    std::unique_ptr<engine::Engine> world;
    std::shared_ptr<TimerManager> timers;
};

struct CountdownCase
{
    const char* name;
    float delay;
    float next; // what the callback returns
    float dt;
    std::vector<int> callsPerFrame;
    size_t timersLeft;
};
void PrintTo(const CountdownCase& c, std::ostream* os) { *os << c.name; }


class CountdownTest : public TimerTest, public ::testing::WithParamInterface<CountdownCase>
{
};

TEST_P(CountdownTest, CallsPerFrame)
{
    const CountdownCase& c = GetParam();
    int calls = 0;
    timers->AddTimer(c.delay, [&] {
        ++calls;
        return c.next;
    });
    EXPECT_EQ(Run(int(c.callsPerFrame.size()), c.dt, calls), c.callsPerFrame);
    EXPECT_EQ(timers->timerCount(), c.timersLeft);
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(Timers, CountdownTest,
    ::testing::Values(
        // 0.125 left; then -0.25 -> 0.25, -0.125 -> 0.375, 0 -> 0.5, 0.125, -0.25: the lateness
        // of each call comes off the next wait.
        CountdownCase{"LatenessCarries", 0.5f, 0.5f, 0.375f, {0, 1, 1, 1, 0, 1}, 1},
        // A next delay shorter than a frame: once per pass, never twice.
        CountdownCase{"ShortRepeatOncePerPass", 0.0f, 0.1f, 0.5f, {1, 1, 1, 1}, 1},
        CountdownCase{"ZeroEnds", 0.2f, 0.0f, 0.25f, {1, 0, 0}, 0},
        CountdownCase{"NegativeEnds", 0.2f, -1.0f, 0.25f, {1, 0, 0}, 0},
        CountdownCase{"NaNEnds", 0.2f, kNaN, 0.25f, {1, 0, 0}, 0},
        CountdownCase{"ZeroDelayFirstPass", 0.0f, 0.0f, 0.01f, {1, 0}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TimerTest, RealTimeTimersIgnoreTheTimeScale)
{
    int scaled = 0, real = 0;
    timers->AddTimer(1.0f, [&] { return ++scaled, 0.0f; }, false);
    timers->AddTimer(1.0f, [&] { return ++real, 0.0f; }, true);

    engine::Time::set_timeScale(0.0f);
    Run(4, 0.25f, scaled); // 1 s of real time, no game time
    EXPECT_EQ(scaled, 0);
    EXPECT_EQ(real, 1);

    engine::Time::set_timeScale(2.0f);
    EXPECT_EQ(Run(2, 0.25f, scaled), (std::vector<int>{0, 1})); // 0.5 s of game time a frame
}

TEST_F(TimerTest, ScriptLibraryUpdateRunsFirstInEveryPass)
{
    int64_t before = scriptlib::GetCounters().updates;
    int64_t seenInCallback = -1;
    timers->AddUpdateCallback([&] { seenInCallback = scriptlib::GetCounters().updates; });
    world->Step(0.1f);
    world->Step(0.1f);
    EXPECT_EQ(scriptlib::GetCounters().updates, before + 2);
    EXPECT_EQ(seenInCallback, before + 2);
}

// Plain functions, so that the callbacks compare equal when removed.
std::vector<std::string> g_journal;
std::shared_ptr<TimerManager> g_timers;
void A() { g_journal.push_back("A"); }
void C() { g_journal.push_back("C"); }
void D() { g_journal.push_back("D"); }
void RemovesA()
{
    g_journal.push_back("B");
    g_timers->RemoveUpdateCallback(&A);
}
void AddsD()
{
    g_journal.push_back("E");
    g_timers->RemoveUpdateCallback(&AddsD);
    g_timers->AddUpdateCallback(&D);
}

TEST_F(TimerTest, PerFrameCallbacksSurviveRemovalsAndAdditionsDuringTheWalk)
{
    g_journal.clear();
    g_timers = timers;
    timers->AddUpdateCallback(&A);
    timers->AddUpdateCallback(&RemovesA);
    timers->AddUpdateCallback(&C);
    timers->AddUpdateCallback(&AddsD);
    world->Step(0.1f);
    // Removing an entry behind the walk's index skips nothing; an added one runs at once.
    EXPECT_EQ(g_journal, (std::vector<std::string>{"A", "B", "C", "E", "D"}));

    g_journal.clear();
    world->Step(0.1f);
    EXPECT_EQ(g_journal, (std::vector<std::string>{"B", "C", "D"}));
    EXPECT_EQ(timers->updateCallbackCount(), 3u);

    timers->AddUpdateCallback(&C); // duplicates are allowed; removal takes the first
    timers->RemoveUpdateCallback(&C);
    timers->RemoveUpdateCallback(&A); // not registered: nothing
    g_journal.clear();
    world->Step(0.1f);
    EXPECT_EQ(g_journal, (std::vector<std::string>{"B", "D", "C"}));
    g_timers.reset();
}

TEST_F(TimerTest, TimersRemovedOrAddedDuringTheWalk)
{
    std::vector<std::string> journal;
    int32_t first = timers->AddTimer(0, [&] { return journal.push_back("first"), 1.0f; });
    int32_t third = -1;
    timers->AddTimer(0, [&] {
        journal.push_back("second");
        timers->RemoveTimer(first);
        timers->RemoveTimer(third);
        // Joins after the walk: counts down from the next pass.
        timers->AddTimer(0, [&] { return journal.push_back("added"), 0.0f; });
        return 0.0f;
    });
    third = timers->AddTimer(0, [&] { return journal.push_back("third"), 1.0f; });
    timers->AddTimer(0, [&] { return journal.push_back("fourth"), 0.0f; });

    world->Step(0.1f);
    EXPECT_EQ(journal, (std::vector<std::string>{"first", "second", "fourth"}));
    journal.clear();
    world->Step(0.1f);
    EXPECT_EQ(journal, (std::vector<std::string>{"added"}));
    EXPECT_EQ(timers->timerCount(), 0u);
}

TEST_F(TimerTest, RemovedTimersAreNeverCalledAgain)
{
    int between = 0, own = 0;
    int32_t a = timers->AddTimer(0.15f, [&] { return ++between, 0.1f; });
    int32_t b = -1;
    b = timers->AddTimer(0.0f, [&] {
        ++own;
        timers->RemoveTimer(b);
        return 0.01f; // a positive delay: collected by the next pass, not called
    });
    world->Step(0.1f);
    EXPECT_EQ(own, 1);
    EXPECT_EQ(timers->timerCount(), 2u);
    timers->RemoveTimer(a);
    timers->RemoveTimer(12345); // unknown: nothing
    world->Step(0.1f);
    world->Step(0.1f);
    EXPECT_EQ(between, 0);
    EXPECT_EQ(own, 1);
    EXPECT_EQ(timers->timerCount(), 0u);
}

TEST_F(TimerTest, FailingCallbacksAreLoggedAndTheWalksGoOn)
{
    engine::LogCapture log;
    int after = 0, failingUpdate = 0;
    timers->AddTimer(0, []() -> float { throw std::runtime_error("timer broke"); });
    timers->AddTimer(0, TimerManager::TimerCallback{}); // no callback: fails when due
    timers->AddTimer(0, [&] { return ++after, 1.0f; });
    timers->AddUpdateCallback([&] {
        ++failingUpdate;
        throw std::logic_error("update broke");
    });

    world->Step(0.1f);
    world->Step(1.0f);
    EXPECT_EQ(after, 2);
    EXPECT_EQ(failingUpdate, 2); // stays registered
    EXPECT_EQ(timers->timerCount(), 1u);
    EXPECT_TRUE(log.contains("std::runtime_error: timer broke"));
    EXPECT_TRUE(log.contains("std::bad_function_call"));
    EXPECT_TRUE(log.contains("std::logic_error: update broke"));
    EXPECT_EQ(log.count(engine::LogType::Warning), 4u); // two timers once, the callback twice
}

TEST_F(TimerTest, DisposeEmptiesRunsDestroyCallbacksOnceAndRestartsIds)
{
    engine::LogCapture log;
    int destroyed = 0, ticks = 0;
    timers->AddDestroyCallback([&] { ++destroyed; });
    timers->AddDestroyCallback([] { throw std::runtime_error("destroy broke"); });
    timers->AddDestroyCallback([&] { ++destroyed; });
    timers->AddUpdateCallback([&] { ++ticks; });
    EXPECT_EQ(timers->AddTimer(5, [] { return 1.0f; }), 0);
    EXPECT_EQ(timers->AddTimer(0, [] { return 0.0f; }), 1);
    world->Step(0.1f);
    EXPECT_EQ(timers->pooledCount(), 1u);

    tessary::SingletonManager::Instance()->ClearSingletons();
    EXPECT_EQ(destroyed, 2);
    EXPECT_TRUE(log.contains("destroy broke"));
    EXPECT_EQ(timers->timerCount(), 0u);
    EXPECT_EQ(timers->pooledCount(), 0u);

    timers->Dispose(); // the destroy callbacks are gone
    EXPECT_EQ(destroyed, 2);

    int fired = 0;
    EXPECT_EQ(timers->AddTimer(0, [&] { return ++fired, 0.0f; }), 0);
    world->Step(0.1f);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(ticks, 1); // the update callback went with the disposal
}

TEST_F(TimerTest, DisposeFromATimerCallbackKeepsTimersAddedAfterIt)
{
    int later = 0, fresh = 0;
    timers->AddTimer(0, [&] {
        timers->Dispose();
        EXPECT_EQ(timers->AddTimer(0, [&] { return ++fresh, 0.0f; }), 0);
        return 1.0f;
    });
    timers->AddTimer(0, [&] { return ++later, 0.0f; }); // gone with the disposal
    world->Step(0.1f);
    world->Step(0.1f);
    EXPECT_EQ(later, 0);
    EXPECT_EQ(fresh, 1);
    EXPECT_EQ(timers->timerCount(), 0u);
}

TEST_F(TimerTest, DestructionRunsDestroyCallbacksUnlessTheApplicationShutsDown)
{
    int destroyed = 0;
    timers->AddDestroyCallback([&] { ++destroyed; });
    engine::Object::Destroy(timers->gameObjectPtr());
    world->Step(0.1f);
    EXPECT_EQ(destroyed, 1);

    auto second = TimerManager::Instance();
    ASSERT_NE(second, timers);
    second->AddDestroyCallback([&] { ++destroyed; });
    tessary::ApplicationUtil::ApplicationDestroy = true;
    engine::Object::Destroy(second->gameObjectPtr());
    world->Step(0.1f);
    EXPECT_EQ(destroyed, 1);
}

TEST_F(TimerTest, TimerRemovedAndAddedAgainInItsOwnCallback)
{
    std::vector<std::string> calls;
    int32_t id = -1;
    id = timers->AddTimer(0, [&] {
        calls.push_back("old#" + std::to_string(id));
        timers->RemoveTimer(id);
        id = timers->AddTimer(0, [&] {
            calls.push_back("new#" + std::to_string(id));
            return 0.0f;
        });
        timers->RemoveTimer(id + 1); // not made yet: nothing happens
        return 1.0f;                 // a positive delay does not undo the removal
    });
    world->Step(0.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"old#0"}));
    EXPECT_EQ(timers->timerCount(), 2u); // the marked one and the one that just joined
    world->Step(0.1f);
    world->Step(0.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"old#0", "new#1"}));
    EXPECT_EQ(timers->timerCount(), 0u);

    // A timer added and removed again within one walk never runs.
    int joined = 0;
    timers->AddTimer(0, [&] {
        timers->RemoveTimer(timers->AddTimer(0, [&] { return ++joined, 0.0f; }));
        return 0.0f;
    });
    world->Step(0.1f);
    world->Step(0.1f);
    EXPECT_EQ(joined, 0);
    EXPECT_EQ(timers->timerCount(), 0u);
}

// Ten thousand timers on both clocks (time scale 0.5, uneven frames), some repeating, some
// removed between passes: each pass calls exactly the timers a plain countdown finds due, in
// the order they were added.
TEST_F(TimerTest, TenThousandTimersOfBothClocksFireInDueOrder)
{
    struct Model
    {
        int32_t id;
        float left;
        float next;
        bool realTime;
        bool live = true;
    };
    constexpr int kTimers = 10000;
    constexpr int kPasses = 40;
    engine::Time::set_timeScale(0.5f);
    uint32_t seed = 12345;
    auto random = [&] { return (seed = seed * 1103515245u + 12345u) >> 8; };

    std::vector<Model> model;
    std::vector<std::pair<int, int32_t>> fired, expected; // (pass, id)
    int pass = 0;
    for (int i = 0; i < kTimers; ++i)
    {
        const float delay = float(random() % 500) / 1000.0f;
        const float next = random() % 3 == 0 ? float(random() % 200) / 1000.0f : 0.0f;
        const bool real = random() % 2 == 0;
        int32_t id = timers->AddTimer(delay, [&fired, &pass, next, i] {
            fired.emplace_back(pass, i);
            return next;
        }, real);
        ASSERT_EQ(id, i);
        model.push_back({id, delay, next, real});
    }
    double lastReal = engine::Time::realtimeSinceStartup();
    for (pass = 0; pass < kPasses; ++pass)
    {
        if (pass % 10 == 5) // removals between passes
            for (auto& m : model)
                if (m.live && m.id % 7 == pass % 7)
                {
                    timers->RemoveTimer(m.id);
                    m.live = false;
                }
        world->Step(0.01f + 0.004f * float(pass % 5));
        const double now = engine::Time::realtimeSinceStartup();
        const float realDelta = float(now - lastReal);
        lastReal = now;
        const float scaledDelta = engine::Time::deltaTime();
        for (auto& m : model)
        {
            if (!m.live)
                continue;
            m.left -= m.realTime ? realDelta : scaledDelta;
            if (m.left > 0)
                continue;
            expected.emplace_back(pass, m.id);
            if (m.next > 0)
                m.left = std::max(m.next + m.left, 0.0f);
            else
                m.live = false;
        }
    }
    engine::Time::set_timeScale(1.0f);
    EXPECT_GT(expected.size(), size_t(kTimers));
    ASSERT_EQ(fired.size(), expected.size());
    EXPECT_TRUE(fired == expected);
    size_t live = 0;
    for (auto& m : model)
        live += m.live;
    EXPECT_EQ(timers->timerCount(), live);
}

} // namespace
