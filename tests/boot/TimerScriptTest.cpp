// The timer service as the scripts use it, through Native.TimerManager.
#include <gtest/gtest.h>

#include <memory>

#include "Framework/Singleton/SingletonManager.h"
#include "Framework/Utils/ApplicationUtil.h"
#include "Framework/Utils/TimerManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "lua/Lua.h"

namespace {

// Each test gets its own engine and Lua state, so globals, timers and log lines belong to that
// test alone.
class TimerScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tessary::SingletonManager::ResetForTests();
        engine::Debug::SetStderrEnabled(false);
        world = std::make_unique<engine::Engine>();
        L = std::make_unique<lua::State>();
    }
    void TearDown() override
    {
        // The Lua state goes first, so whatever closing it releases still finds the engine in
        // place.
        L.reset();
        world.reset();
        engine::Debug::SetStderrEnabled(true);
    }
    // A Lua error becomes a test failure. FAIL() returns from this helper only, so the calling
    // test carries on with its next line.
    void Run(const char* code)
    {
        try
        {
            L->Run(code, "test");
        }
        catch (const lua::Error& e)
        {
            FAIL() << e.what();
        }
    }
    // The step is fixed at 0.1 s, so a timer that asks for 0.1 is due again one frame later.
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            world->Step(0.1f);
    }
    double Global(const char* name) { return L->Get<double>(name); }

    std::unique_ptr<engine::Engine> world;
    std::unique_ptr<lua::State> L;
};

TEST_F(TimerScriptTest, ResultsErrorsAndCallbackIdentity)
{
    engine::LogCapture log;
    Run(R"(
        local tm = Native.TimerManager.Instance
        quiet, repeats, ticks = 0, 0, 0
        tm:AddTimer(0, function() quiet = quiet + 1 end)          -- nil: ends, no warning
        tm:AddTimer(0, function() repeats = repeats + 1; return 0.1 end)
        tm:AddTimer(0, function() error("script timer broke") end)
        local function tick() ticks = ticks + 1 end
        tm:AddUpdateCallback(tick)
        stop = function() tm:RemoveUpdateCallback(tick) end       -- the same function again
    )");
    // The first timer returns nil and runs once; the second returns 0.1, one frame's length, and
    // so runs in all three frames.
    Frames(3);
    EXPECT_EQ(Global("quiet"), 1);
    EXPECT_EQ(Global("repeats"), 3);
    EXPECT_EQ(Global("ticks"), 3);
    // One warning over three frames also shows that the timer that raised the error is not run
    // again.
    EXPECT_EQ(log.count(engine::LogType::Warning), 1u);
    EXPECT_TRUE(log.contains("script timer broke"));
    EXPECT_TRUE(log.contains("stack traceback"));

    Run("stop()");
    Frames(1);
    EXPECT_EQ(Global("ticks"), 3);
}

TEST_F(TimerScriptTest, DeepRecursionInACallbackLogsAStackOverflow)
{
    // Both overflow the Lua stack; the second leaves too little of it to take a traceback,
    // which once logged only "error in error handling".
    engine::LogCapture log;
    // The "1 +" matters: without it these would be tail calls, which Lua runs without growing the
    // stack, and the recursion would never overflow.
    Run(R"(
        local tm = Native.TimerManager.Instance
        local function plain() return 1 + plain() end
        local function withLocals(n) local t = {} return 1 + withLocals(n) end
        tm:AddTimer(0, function() plain() end)
        tm:AddTimer(0, function() withLocals(1) end)
        after = 0
        tm:AddTimer(0, function() after = after + 1 end)
    )");
    Frames(1);
    EXPECT_EQ(log.count(engine::LogType::Warning), 2u);
    for (const auto& line : log.lines())
        if (line.type == engine::LogType::Warning)
        {
            // The two texts may sit in either field, so both are searched as one.
            const std::string all = line.message + "\n" + line.stackTrace;
            EXPECT_NE(all.find("stack overflow"), std::string::npos) << all;
            EXPECT_NE(all.find("stack traceback"), std::string::npos) << all;
        }
    EXPECT_FALSE(log.contains("error in error handling"));
    EXPECT_EQ(Global("after"), 1) << "the pass goes on and the state stays usable";
    Run("after = after + 1");
}

// A timer that cancels itself and starts its successor from its callback, with a full
// collection inside: nothing breaks, and every script callable is released at the end.
TEST_F(TimerScriptTest, RestartInsideCallbackUnderCollectionLeavesNoRefs)
{
    // The manager is fetched before the count is taken, so any reference that fetching it creates
    // is part of the baseline.
    Run("tm = Native.TimerManager.Instance");
    int64_t refsBefore = L->stats().liveRefs;
    // id is declared before it is assigned so that the callback captures the local. The 0.01 it
    // returns asks for a repeat of a timer it has just removed, which must not bring that timer
    // back.
    Run(R"(
        rounds = 0
        local function start()
            local id
            id = tm:AddTimer(0, function()
                rounds = rounds + 1
                tm:RemoveTimer(id)
                collectgarbage("collect")
                if rounds < 5 then start() end
                return 0.01
            end)
        end
        start()
    )");
    // Five rounds are expected, and the spare frames would expose a removed timer that still
    // fires, as a sixth round.
    Frames(8);
    EXPECT_EQ(Global("rounds"), 5);
    EXPECT_EQ(tessary::TimerManager::Instance()->timerCount(), 0u);
    Run("collectgarbage('collect')");
    EXPECT_EQ(L->stats().liveRefs, refsBefore);
}

TEST_F(TimerScriptTest, DisposeThroughTheRegistryRestartsIds)
{
    // The same tm is used on both sides of the clearing: ids run 0, 1, then start at 0 again, and
    // the destroy callback has run once.
    Run(R"(
        local tm = Native.TimerManager.Instance
        first = tm:AddTimer(1, function() return 0 end)
        second = tm:AddTimer(1, function() return 0 end)
        destroyed = 0
        tm:AddDestroyCallback(function() destroyed = destroyed + 1 end)
        Native.SingletonManager.Instance:ClearSingletons()
        again = tm:AddTimer(1, function() return 0 end)
    )");
    EXPECT_EQ(Global("first"), 0);
    EXPECT_EQ(Global("second"), 1);
    EXPECT_EQ(Global("again"), 0);
    EXPECT_EQ(Global("destroyed"), 1);
}

} // namespace
