// Many native threads hand work to the main thread at once: the proxies, the iOS entry and
// plain posts share one queue that the frame loop drains, with no bridge component around.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

#include "Framework/Platform/MainThreadHandOver.h"
#include "Framework/Platform/UnityAndroidBridge.h"
#include "Framework/Platform/UnityIOSBridge.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/MainThread.h"

using namespace tessary;

namespace {

class HandOverTest : public ::testing::Test
{
protected:
    void SetUp() override { engine::Debug::SetStderrEnabled(false); }
    void TearDown() override
    {
        UnityIOSBridge::finishCallback = nullptr;
        engine::Debug::SetStderrEnabled(true);
    }
    engine::Engine engine;
};

// Counts releases that happen off the main thread.
struct ReleaseProbe
{
    std::atomic<int>* offMain;
    ReleaseProbe(std::atomic<int>* counter) : offMain(counter) {}
    ReleaseProbe(const ReleaseProbe&) = default;
    ~ReleaseProbe()
    {
        if (!engine::MainThread::IsMainThread())
            ++*offMain;
    }
};

} // namespace

TEST_F(HandOverTest, ManyThreadsPostingAtOnceRunOnTheMainThreadInTheirOrder)
{
    constexpr int kThreads = 16;
    constexpr int kPerThread = 300;
    std::vector<int> ran; // main thread only
    std::atomic<int> offMainRuns{0};
    std::atomic<int> offMainReleases{0};
    std::atomic<int> iosResults{0};
    std::atomic<bool> go{false};
    UnityIOSBridge::finishCallback = [&](bool ok) { iosResults += ok ? 1 : 0; };

    auto record = [&](int value) {
        auto probe = std::make_shared<ReleaseProbe>(&offMainReleases);
        return [&ran, &offMainRuns, value, probe] {
            if (!engine::MainThread::IsMainThread())
                ++offMainRuns;
            ran.push_back(value);
        };
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            while (!go)
                std::this_thread::yield();
            for (int i = 0; i < kPerThread; ++i)
            {
                int value = t * 10000 + i;
                switch (i % 4)
                {
                case 0:
                    MainThreadHandOver::Post(record(value));
                    break;
                case 1: // made, called and dropped by this thread, as Java would
                    UnityAndroidBridge::Callback(record(value)).execute();
                    break;
                case 2:
                {
                    UnityAndroidBridge::JCallback once(record(value));
                    once.execute();
                    once.execute();
                    break;
                }
                default:
                    UnityAndroidBridge::DownloadCallback(record(value)).downloadCompleted();
                    UnityIOSBridge::OnIOSBackgroundDownloadFinish(1);
                }
            }
        });
    go = true;
    for (auto& th : threads)
        th.join();
    EXPECT_TRUE(ran.empty()) << "nothing runs before the next frame";
    EXPECT_EQ(offMainReleases, 0) << "actions wait for the main thread to be released";

    engine.Step();
    ASSERT_EQ(ran.size(), size_t(kThreads * kPerThread));
    EXPECT_EQ(offMainRuns, 0);
    EXPECT_EQ(offMainReleases, 0);
    EXPECT_EQ(iosResults, kThreads * kPerThread / 4);
    EXPECT_EQ(MainThreadHandOver::Pending(), 0u);
    std::map<int, int> last;
    for (int v : ran)
    {
        int t = v / 10000;
        auto it = last.find(t);
        if (it != last.end())
            EXPECT_GT(v, it->second) << "thread " << t << " out of order";
        last[t] = v;
    }
}

TEST_F(HandOverTest, OneThreadsWorkOfEveryKindRunsInArrivalOrder)
{
    std::vector<std::string> ran;
    UnityIOSBridge::finishCallback = [&](bool ok) { ran.push_back(ok ? "ios:true" : "ios:false"); };
    std::thread native([&] {
        MainThreadHandOver::Post([&] { ran.push_back("post"); });
        UnityAndroidBridge::Callback([&] { ran.push_back("callback"); }).execute();
        UnityIOSBridge::OnIOSBackgroundDownloadFinish(0);
        UnityAndroidBridge::JCallback([&] { ran.push_back("jcallback"); }).execute();
        UnityAndroidBridge::DownloadCallback([&] { ran.push_back("download"); }).downloadCompleted();
    });
    native.join();
    engine.Step();
    EXPECT_EQ(ran, (std::vector<std::string>{"post", "callback", "ios:false", "jcallback", "download"}));
}

TEST_F(HandOverTest, WorkPostedWhileDrainingWaitsForTheNextFrame)
{
    engine::LogCapture log;
    std::vector<int> ran;
    MainThreadHandOver::Post([&] {
        ran.push_back(1);
        MainThreadHandOver::Post([&] { ran.push_back(3); });
        throw std::runtime_error("broken work");
    });
    MainThreadHandOver::Post([&] { ran.push_back(2); });
    engine.Step();
    EXPECT_EQ(ran, (std::vector<int>{1, 2})) << "an error does not stop the drain";
    EXPECT_TRUE(log.contains("broken work"));
    engine.Step();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST_F(HandOverTest, ProxiesCalledAndDroppedWhileTheMainThreadDrains)
{
    // Native threads keep calling while frames run: every run and release stays on the main
    // thread, and nothing is lost between drains.
    constexpr int kThreads = 8;
    constexpr int kCalls = 400;
    std::atomic<int> offMainReleases{0};
    int runs = 0;
    std::vector<std::thread> threads;
    std::atomic<int> finished{0};
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kCalls; ++i)
            {
                auto probe = std::make_shared<ReleaseProbe>(&offMainReleases);
                // The probe moves into the action: a copy left here could be the last owner.
                auto proxy = std::make_shared<UnityAndroidBridge::Callback>(
                    [&runs, probe = std::move(probe)] { ++runs; });
                proxy->Invoke("execute", {});
            }
            ++finished;
        });
    while (finished < kThreads)
        engine.Step();
    for (auto& th : threads)
        th.join();
    engine.Step();
    EXPECT_EQ(runs, kThreads * kCalls);
    EXPECT_EQ(offMainReleases, 0);
    EXPECT_EQ(MainThreadHandOver::Pending(), 0u);
}
