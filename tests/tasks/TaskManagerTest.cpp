/*
 * Drives the TaskManager singleton through engine frames and checks when its workers start, stop
 * and report. The fixture builds an engine first, then the tests fetch the manager, queue copy or
 * unzip tasks and step frames until the callbacks have come back. File work happens on worker
 * threads while callbacks run inside a step on the test thread, so the tests fill plain vectors
 * and flags without locks. Tear-down drops the engine before it resets the singletons, and the
 * temporary folder goes last, with the fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Framework/Singleton/SingletonManager.h"
#include "Framework/Utils/TaskManager.h"
#include "TaskTestSupport.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

using namespace tasktest;
using tessary::SingletonManager;
using tessary::TaskManager;

namespace {

class TaskManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine::Debug::SetStderrEnabled(false);
        m_engine = std::make_unique<engine::Engine>();
    }
    void TearDown() override
    {
        m_engine.reset();
        SingletonManager::ResetForTests(); // the last owner: the manager joins its workers
        engine::Debug::SetStderrEnabled(true);
    }

    // Steps frames until `done` holds.
    bool stepUntil(const std::function<bool()>& done)
    {
        return waitUntil([&] {
            m_engine->Step();
            return done();
        });
    }

    std::unique_ptr<engine::Engine> m_engine;
    TempDir m_tmp;
};

TEST_F(TaskManagerTest, FirstFrameStartsTheWorkersAndFramesReportOnTheMainThread)
{
    auto manager = TaskManager::Instance();
    EXPECT_EQ(manager->gameObject()->name(), "TaskManager (Singleton)");
    EXPECT_FALSE(manager->workers().isRunning());
    m_engine->Step();
    EXPECT_TRUE(manager->workers().isRunning());
    EXPECT_EQ(manager->workers().workerCount(), 5);

    std::string archive = m_tmp / "update.zip";
    ZipBuilder(archive).file("cfg/a.json", "{}").file("b.txt", sampleText(9000, 9)).close();
    writeFile(m_tmp.path() / "src.bin", "payload");

    auto mainThread = std::this_thread::get_id();
    std::vector<std::pair<std::string, bool>> results;
    auto record = [&](std::string what) {
        return [&, what](bool ok) {
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            results.emplace_back(what, ok);
        };
    };
    manager->AddUnzipTask(archive, m_tmp / "out", record("unzip"));
    manager->AddCopyFileTask(m_tmp / "src.bin", m_tmp / "copies/dst.bin", record("copy"));
    manager->AddCopyFileTask(m_tmp / "absent.bin", m_tmp / "copies/none.bin", record("absent"));
    // No frame has run since the tasks were queued, so even a copy that is already done cannot
    // have reported yet.
    EXPECT_TRUE(results.empty());

    ASSERT_TRUE(stepUntil([&] { return results.size() == 3; }));
    std::sort(results.begin(), results.end()); // they finish in any order
    EXPECT_EQ(results, (std::vector<std::pair<std::string, bool>>{
                           {"absent", false}, {"copy", true}, {"unzip", true}}));
    EXPECT_EQ(ReadFile(m_tmp.path() / "out/cfg/a.json"), "{}");
    EXPECT_EQ(ReadFile(m_tmp.path() / "copies/dst.bin"), "payload");
    EXPECT_FALSE(fs::exists(m_tmp.path() / "copies/none.bin"));
}

TEST_F(TaskManagerTest, StopThenQueueingStartsFreshWorkers)
{
    auto manager = TaskManager::Instance();
    m_engine->Step();
    manager->Stop();
    EXPECT_FALSE(manager->workers().isRunning());
    EXPECT_EQ(manager->workers().workerCount(), 0);

    writeFile(m_tmp.path() / "src.txt", "again");
    bool copied = false;
    // A failed copy reports false and leaves `copied` unset, so the wait below would run into its
    // 20-second limit and fail there.
    manager->AddCopyFileTask(m_tmp / "src.txt", m_tmp / "dst.txt", [&](bool ok) { copied = ok; });
    // Queueing alone restarts the workers; unlike the first start, this one needs no frame.
    EXPECT_TRUE(manager->workers().isRunning());
    EXPECT_EQ(manager->workers().workerCount(), 5);
    ASSERT_TRUE(stepUntil([&] { return copied; }));
    EXPECT_EQ(ReadFile(m_tmp.path() / "dst.txt"), "again");
}

TEST_F(TaskManagerTest, ClearingTheSingletonsKeepsQueuedTasksForTheNextStart)
{
    auto manager = TaskManager::Instance();
    m_engine->Step();
    writeFile(m_tmp.path() / "src.txt", "queued");
    std::vector<int> done;
    for (int i = 0; i < 7; ++i)
        manager->AddCopyFileTask(m_tmp / "src.txt", m_tmp / ("d" + std::to_string(i)),
                                 [&done, i](bool) { done.push_back(i); });

    SingletonManager::Instance()->ClearSingletons();
    EXPECT_FALSE(manager->workers().isRunning());
    // No frame ran between queueing and clearing, so all seven tasks are still in the queue rather
    // than in slots.
    EXPECT_EQ(manager->workers().pendingCount(), 7u);

    // Frames go on handing tasks to slots, but nothing runs until a task is queued.
    for (int frame = 0; frame < 5; ++frame)
        m_engine->Step();
    EXPECT_TRUE(done.empty());
    // The first of these frames moves five tasks into the five slots. With no worker to empty them
    // the later frames move none, which leaves 7 - 5 = 2.
    EXPECT_EQ(manager->workers().pendingCount(), 2u);
    EXPECT_FALSE(fs::exists(m_tmp.path() / "d0"));

    manager->AddCopyFileTask(m_tmp / "src.txt", m_tmp / "d7", [&done](bool) { done.push_back(7); });
    // Eight reports are the seven kept tasks plus the new one, whose queueing started the workers
    // again.
    ASSERT_TRUE(stepUntil([&] { return done.size() == 8; }));
    EXPECT_EQ(ReadFile(m_tmp.path() / "d7"), "queued");
}

} // namespace
