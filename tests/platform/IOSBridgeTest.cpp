// The iOS background-download entry: called on a thread of the native side, answered on the
// main thread.
#include <gtest/gtest.h>

#include <thread>

#include "BridgeFixture.h"
#include "Framework/Platform/UnityIOSBridge.h"
#include "engine/MainThread.h"

using namespace tessary;

namespace {
class IOSBridgeTest : public BridgeTest
{
protected:
    void TearDown() override
    {
        UnityIOSBridge::finishCallback = nullptr;
        BridgeTest::TearDown();
    }
};
} // namespace

TEST_F(IOSBridgeTest, TheResultReachesFinishCallbackOnTheMainThreadAtTheNextFrame)
{
    engine::LogCapture log;
    std::vector<bool> results;
    int offMain = 0;
    UnityIOSBridge::finishCallback = [&](bool ok) {
        results.push_back(ok);
        offMain += engine::MainThread::IsMainThread() ? 0 : 1;
    };
    auto entry = UnityIOSBridge::BackgroundDownloadFinishEntry();
    std::thread native([entry] {
        for (unsigned char r : {0, 1, 2, 255})
            entry(r);
    });
    native.join();
    EXPECT_TRUE(results.empty());
    size_t lines = 0;
    for (auto& l : log.lines())
        if (l.message == "ios background download finish " && l.type == engine::LogType::Log)
            ++lines;
    EXPECT_EQ(lines, 4u) << "logged on the calling thread, before the frame";

    engine->Step();
    EXPECT_EQ(results, (std::vector<bool>{false, true, true, true})) << "any nonzero byte is true";
    EXPECT_EQ(offMain, 0);
}

TEST_F(IOSBridgeTest, FinishCallbackIsReadWhenTheFrameRunsTheResult)
{
    std::thread([] { UnityIOSBridge::OnIOSBackgroundDownloadFinish(1); }).join();
    engine->Step(); // no callback set: nothing happens

    std::thread([] { UnityIOSBridge::OnIOSBackgroundDownloadFinish(1); }).join();
    int calls = 0;
    UnityIOSBridge::finishCallback = [&](bool) { ++calls; }; // set after the entry was called
    engine->Step();
    EXPECT_EQ(calls, 1);
}
