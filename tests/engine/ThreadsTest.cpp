// Other threads reach the main thread through MainThread::Post; their log lines stay whole.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/MainThread.h"

using namespace engine;

TEST(ThreadsTest, PostedActionsRunOnTheMainThreadAtTheNextFrameInOrder)
{
    Debug::SetStderrEnabled(false);
    Engine engine;
    // A plain vector is enough because only posted actions append to it, and those run on the main
    // thread. The workers may touch offMain directly, so that one is atomic.
    std::vector<int> ran;
    std::atomic<int> offMain{0};
    int mainLogEvents = 0;
    Application::logMessageReceived().Add(
        [&](const std::string&, const std::string&, LogType) { ++mainLogEvents; });
    LogCapture log;
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&, t] {
            if (MainThread::IsMainThread())
                ++offMain;
            for (int i = 0; i < 100; ++i)
                MainThread::Post([&, t, i] {
                    if (!MainThread::IsMainThread())
                        ++offMain;
                    // Encodes thread and index in one number: thread 2, action 37 gives 2037, and
                    // dividing by 1000 yields 2 again.
                    ran.push_back(t * 1000 + i);
                });
            Debug::Log("worker line");
        });
    // After the joins all 400 actions are queued, so the emptiness check does not race with the
    // workers.
    for (auto& w : workers)
        w.join();
    EXPECT_TRUE(ran.empty()) << "nothing runs before the next frame";
    // The outer action runs in the first Step and adds nothing to ran, so the size is exactly 400
    // until the second Step appends -1.
    MainThread::Post([&] { MainThread::Post([&] { ran.push_back(-1); }); });
    engine.Step();
    ASSERT_EQ(ran.size(), 400u);
    EXPECT_EQ(offMain, 0);
    for (int t = 0; t < 4; ++t) // each thread's actions keep their posting order
    {
        int last = -1;
        for (int v : ran)
            if (v / 1000 == t)
            {
                EXPECT_GT(v, last);
                last = v;
            }
    }
    engine.Step();
    EXPECT_EQ(ran.back(), -1) << "an action posted while draining runs in the next frame";
    EXPECT_EQ(log.count(LogType::Log), 4u);
    EXPECT_EQ(mainLogEvents, 0) << "lines from other threads do not raise the main-thread event";
    Debug::SetStderrEnabled(true);
}
