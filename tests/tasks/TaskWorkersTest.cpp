/*
 * Checks the task queue, its five slots and the worker threads behind them, mostly without
 * touching files. GateTask holds a worker inside Run until the test opens it, which turns thread
 * timing into states a test can wait for. Tasks enter through Add, move to slots in Pass, run on a
 * worker and are reported by a later Pass on the test thread, so a finished task stays unreported
 * until that Pass. The fixture numbers its gates and collects their reports in order, and the
 * tests compare that list after stops, disposals and restarts. The last two tests use real copy
 * and unzip tasks.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <vector>

#include "Framework/Utils/TaskManager.h"
#include "TaskTestSupport.h"
#include "engine/Log.h"

using namespace tasktest;
using tessary::TaskWorkers;
using Status = TaskWorkers::TaskStatus;

namespace {

// A task that holds its worker until the test opens it.
class GateTask : public TaskWorkers::Task
{
public:
    // CopyFile is only a tag here: Run is overridden, so no file is copied. With `open` true the
    // gate lets its worker through at once.
    explicit GateTask(TaskWorkers::Callback cb, bool open = false)
        : Task(TaskWorkers::TaskType::CopyFile, std::move(cb)), m_open(open)
    {
    }

    bool Run() const override
    {
        // Counted before the wait, so a second run shows up even while it is still held at the
        // gate.
        runs.fetch_add(1);
        std::unique_lock lock(m_mutex);
        m_runner = std::this_thread::get_id();
        // The predicate covers a gate opened before the worker got here. While waiting the mutex
        // is released, which lets open() and runner() in.
        m_changed.wait(lock, [&] { return m_open; });
        return m_result;
    }

    // A gate cannot be closed again. Opening it a second time changes nothing for a task that has
    // finished, because Run has already returned its result. A held worker cannot leave Run
    // without this call, so the tests that hold gates open them before they end.
    void open(bool result = true)
    {
        std::lock_guard lock(m_mutex);
        m_result = result;
        m_open = true;
        m_changed.notify_all();
    }

    // Looks at the status, not at the gate: after open() the worker still has to return from Run,
    // so tests wait for this before the Pass that should report.
    bool finished() const
    {
        Status s = status.load();
        return s == Status::Success || s == Status::Fail;
    }

    // Gives the default thread id for a task that has not run.
    std::thread::id runner() const
    {
        std::lock_guard lock(m_mutex);
        return m_runner;
    }

    mutable std::atomic<int> runs{0};

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    mutable std::thread::id m_runner;
    bool m_open;
    bool m_result = true;
};

struct Report
{
    int task;
    bool success;
    // Lets whole report lists be compared, so that one check covers the order, the results and any
    // extra report.
    bool operator==(const Report&) const = default;
};

class TaskWorkersTest : public ::testing::Test
{
protected:
    // Queues `count` gate tasks that append their report to `reports`.
    std::vector<std::shared_ptr<GateTask>> addGates(int count, bool open = false)
    {
        std::vector<std::shared_ptr<GateTask>> made;
        for (int i = 0; i < count; ++i)
        {
            // Ids run on across calls and match the queue order: after addGates(7) the next gate
            // gets id 7.
            int id = m_nextId++;
            auto task = std::make_shared<GateTask>(
                [this, id](bool ok) { reports.push_back({id, ok}); }, open);
            m_workers.Add(task);
            // These references keep the tasks alive after the workers drop them, so status and run
            // counts stay readable.
            made.push_back(task);
        }
        return made;
    }

    static bool allFinished(const std::vector<std::shared_ptr<GateTask>>& tasks)
    {
        for (auto& t : tasks)
            if (!t->finished())
                return false;
        return true;
    }

    // Only meaningful for closed gates, which stay Running until opened; an open one may pass
    // through that state between two polls.
    static bool allRunning(const std::vector<std::shared_ptr<GateTask>>& tasks)
    {
        for (auto& t : tasks)
            if (t->status.load() != Status::Running)
                return false;
        return true;
    }

    // Declared before m_workers, so it is destroyed after them; the callbacks write to it through
    // `this`.
    std::vector<Report> reports;
    TaskWorkers m_workers;
    int m_nextId = 0;
};

TEST_F(TaskWorkersTest, SlotsFillInQueueOrderAndReportInSlotOrder)
{
    auto t = addGates(6);
    EXPECT_TRUE(m_workers.isRunning());
    EXPECT_EQ(m_workers.workerCount(), 5);
    EXPECT_EQ(m_workers.pendingCount(), 6u); // nothing reaches a slot before the pass
    EXPECT_EQ(m_workers.slotTask(0), nullptr);

    m_workers.Pass();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(m_workers.slotTask(i), t[i].get()) << i;
    EXPECT_EQ(m_workers.pendingCount(), 1u);
    EXPECT_TRUE(m_workers.hasPendingAfterPass());
    // All five gates are closed, so seeing five tasks Running together takes five separate
    // threads.
    ASSERT_TRUE(waitUntil([&] { return allRunning({t.begin(), t.begin() + 5}); }));
    EXPECT_EQ(t[5]->status.load(), Status::None);

    // The sixth task takes the first slot that is reported free, not slot 0.
    t[2]->open(false);
    ASSERT_TRUE(waitUntil([&] { return t[2]->finished(); }));
    // This single pass does two things: it reports task 2 and refills the slot that this frees
    // with task 5.
    m_workers.Pass();
    EXPECT_EQ(reports, (std::vector<Report>{{2, false}}));
    EXPECT_EQ(m_workers.slotTask(2), t[5].get());
    EXPECT_FALSE(m_workers.hasPendingAfterPass());

    // Includes task 2 again, whose false result was reported already and stays as it is.
    for (auto& task : t)
        task->open();
    ASSERT_TRUE(waitUntil([&] { return allFinished(t); }));
    m_workers.Pass();
    // After the earlier report of task 2 the order follows slots 0 to 4, and slot 2 now holds task
    // 5: hence 0, 1, 5, 3, 4.
    EXPECT_EQ(reports, (std::vector<Report>{{2, false}, {0, true}, {1, true}, {5, true}, {3, true},
                                            {4, true}}));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(m_workers.slotTask(i), nullptr);
    for (auto& task : t)
        EXPECT_EQ(task->runs.load(), 1);

    m_workers.Pass();
    EXPECT_EQ(reports.size(), 6u); // reported once
}

TEST_F(TaskWorkersTest, FailingOrMissingCallbacksFreeTheirSlotsInTheSamePass)
{
    // These gates are open from the start, so their tasks finish without help and only the
    // callbacks matter.
    auto add = [&](TaskWorkers::Callback cb) {
        auto task = std::make_shared<GateTask>(std::move(cb), true);
        m_workers.Add(task);
        return task;
    };
    std::vector<int> called;
    std::vector<std::shared_ptr<GateTask>> first = {
        add([](bool) { throw std::runtime_error("script error"); }),
        add(nullptr),
        add([](bool) { throw 42; }),
        add([&](bool) { called.push_back(3); }),
        add([&](bool) { called.push_back(4); }),
    };
    std::vector<std::shared_ptr<GateTask>> next = {add([&](bool) { called.push_back(5); }),
                                                   add([&](bool) { called.push_back(6); })};

    m_workers.Pass();
    ASSERT_TRUE(waitUntil([&] { return allFinished(first); }));
    m_workers.Pass();
    // Slots 0 to 2 hold the throwing and missing callbacks, which record nothing. Getting this far
    // also shows that neither the exception object nor the plain int escaped from Pass.
    EXPECT_EQ(called, (std::vector<int>{3, 4}));
    // Slots 0 and 1 were freed and refilled within the pass above, although the callback of slot 0
    // threw and slot 1 had none.
    EXPECT_EQ(m_workers.slotTask(0), next[0].get());
    EXPECT_EQ(m_workers.slotTask(1), next[1].get());

    ASSERT_TRUE(waitUntil([&] { return allFinished(next); }));
    m_workers.Pass();
    EXPECT_EQ(called, (std::vector<int>{3, 4, 5, 6}));
}

TEST_F(TaskWorkersTest, StopDropsQueuedWorkAndRunningTasksFinishUnreported)
{
    auto t = addGates(7);
    m_workers.Pass();
    std::vector<std::shared_ptr<GateTask>> running(t.begin(), t.begin() + 5);
    ASSERT_TRUE(waitUntil([&] { return allRunning(running); }));

    // The five gates are still closed here, so Stop has to return without waiting for the running
    // tasks.
    m_workers.Stop();
    EXPECT_FALSE(m_workers.isRunning());
    EXPECT_EQ(m_workers.workerCount(), 0);
    EXPECT_EQ(m_workers.pendingCount(), 0u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(m_workers.slotTask(i), nullptr);

    for (auto& task : t)
        task->open();
    // Waits for the five running tasks only; the two that were queued are dropped and would never
    // finish.
    ASSERT_TRUE(waitUntil([&] { return allFinished(running); }));
    m_workers.Pass();
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(t[5]->runs.load() + t[6]->runs.load(), 0);

    // Queuing starts five new workers; the stopped ones never take the new task.
    auto after = addGates(1, true);
    EXPECT_TRUE(m_workers.isRunning());
    EXPECT_EQ(m_workers.workerCount(), 5);
    m_workers.Pass();
    ASSERT_TRUE(waitUntil([&] { return after[0]->finished(); }));
    m_workers.Pass();
    // The single report has id 7, so none of the seven earlier tasks has reported, not even after
    // the restart.
    EXPECT_EQ(reports, (std::vector<Report>{{7, true}}));
    EXPECT_EQ(after[0]->runs.load(), 1);
}

// Workers of the first start are asleep when it is stopped and started again: the slots must
// then be served by the five new workers only.
TEST_F(TaskWorkersTest, AStopAndStartLeavesEachSlotToItsNewWorker)
{
    m_workers.Start();
    m_workers.Stop();
    m_workers.Start();
    // Sixty tasks through five slots take at least twelve fills, which gives a leftover worker
    // many chances to grab one.
    auto t = addGates(60, true);
    ASSERT_TRUE(waitUntil([&] {
        m_workers.Pass();
        return reports.size() == t.size();
    }));
    std::set<std::thread::id> runners;
    for (auto& task : t)
        runners.insert(task->runner());
    // An old worker that served a slot would add its own thread id to the set.
    EXPECT_LE(runners.size(), 5u);
}

TEST_F(TaskWorkersTest, DisposeKeepsPendingTasksUntilTheWorkersStartAgain)
{
    auto t = addGates(7);
    m_workers.Pass();
    ASSERT_TRUE(waitUntil([&] { return allRunning({t.begin(), t.begin() + 5}); }));

    m_workers.Dispose();
    EXPECT_FALSE(m_workers.isRunning());
    EXPECT_EQ(m_workers.workerCount(), 0);
    EXPECT_EQ(m_workers.slotTask(0), nullptr);
    EXPECT_EQ(m_workers.pendingCount(), 2u);
    m_workers.Stop(); // stopped already: keeps the queue
    EXPECT_EQ(m_workers.pendingCount(), 2u);

    // The passes go on without workers: the kept tasks wait in slots.
    m_workers.Pass();
    // Slots are filled even with no workers running, and the status checked below stays None
    // because nobody picks the task up.
    EXPECT_EQ(m_workers.slotTask(0), t[5].get());
    EXPECT_EQ(m_workers.slotTask(1), t[6].get());
    EXPECT_EQ(t[5]->status.load(), Status::None);

    for (int i = 0; i < 5; ++i)
        t[i]->open();
    // Queueing starts the workers again. Tasks 5 and 6 are still gated in slots 0 and 1, so the
    // new task, id 7, must land in slot 2.
    auto after = addGates(1, true);
    m_workers.Pass();
    EXPECT_EQ(m_workers.slotTask(2), after[0].get());
    t[5]->open();
    t[6]->open();
    ASSERT_TRUE(waitUntil([&] { return allFinished(t) && after[0]->finished(); }));
    m_workers.Pass();
    // Tasks 0 to 4 ran to the end too, but Dispose had taken them out of their slots, so they are
    // missing here.
    EXPECT_EQ(reports, (std::vector<Report>{{5, true}, {6, true}, {7, true}}));
}

// Callbacks hold script references: they must die on the main thread, never on a worker,
// and never while a worker still runs their task.
TEST_F(TaskWorkersTest, DroppedTasksAreReleasedOnTheMainThreadOnceTheirWorkerIsDone)
{
    struct Probe
    {
        std::thread::id* where;
        // Notes the thread on which the callback's captured state dies.
        ~Probe() { *where = std::this_thread::get_id(); }
    };
    auto mainThread = std::this_thread::get_id();

    for (bool byDestructor : {false, true})
    {
        SCOPED_TRACE(byDestructor ? "destroyed while running" : "stopped while running");
        std::thread::id releasedOn;
        std::weak_ptr<GateTask> watched;
        GateTask* raw = nullptr; // kept alive by the workers while unfinished
        std::thread opener;
        {
            TaskWorkers workers;
            {
                // The temporary Probe writes `releasedOn` once as it dies here. The write that
                // counts is the later one, when the task's callback gives up the shared Probe.
                auto probe = std::make_shared<Probe>(Probe{&releasedOn});
                auto task = std::make_shared<GateTask>([probe](bool) {});
                watched = task;
                raw = task.get();
                workers.Add(task);
                workers.Pass();
                // The end of this block drops the test's own references, so from then on only the
                // workers keep the task alive.
                ASSERT_TRUE(waitUntil([&] { return task->status.load() == Status::Running; }));
            }
            if (!byDestructor)
            {
                workers.Stop();
                raw->open();
                ASSERT_TRUE(waitUntil([&] { return raw->finished(); }));
                // The task has finished, yet it must survive until the next Pass; releasing it
                // earlier would mean doing so on the worker.
                EXPECT_FALSE(watched.expired());
                workers.Pass();
                EXPECT_TRUE(watched.expired());
            }
            else
            {
                // The delay lets the destructor of `workers` begin while the gate is still closed,
                // so it has to keep the task alive until the worker is through.
                opener = std::thread([raw] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    raw->open();
                });
            }
        }
        // Only the destructor case starts this thread, and it must be joined before it goes out of
        // scope, since destroying a joinable std::thread terminates the program.
        if (opener.joinable())
            opener.join();
        EXPECT_TRUE(watched.expired());
        EXPECT_EQ(releasedOn, mainThread);
    }
}

TEST_F(TaskWorkersTest, RepeatedStopAndStartRunsEveryTaskAtMostOnce)
{
    std::vector<std::shared_ptr<GateTask>> all;
    std::vector<int> reportedTimes;
    // Burst size, number of passes and way of ending repeat every 5, 4 and 3 rounds. These share
    // no factor, so 5 * 4 * 3 = 60 rounds meet each combination once. Round 4, for example, queues
    // 7 tasks, makes no pass and disposes.
    for (int round = 0; round < 60; ++round)
    {
        int burst = 3 + round % 5;
        for (int i = 0; i < burst; ++i)
        {
            size_t id = all.size();
            reportedTimes.push_back(0);
            // Captures the index, not a reference to the element, because later push_back calls
            // may move the vector's storage.
            auto task = std::make_shared<GateTask>([&, id](bool) { ++reportedTimes[id]; }, true);
            all.push_back(task);
            m_workers.Add(task);
        }
        for (int pass = 0; pass < round % 4; ++pass)
        {
            m_workers.Pass();
            std::this_thread::yield();
        }
        if (round % 3 == 0)
            m_workers.Stop();
        else if (round % 3 == 1)
            m_workers.Dispose();
    }
    // Whatever is still queued or slotted gets done by the last start.
    m_workers.Start();
    ASSERT_TRUE(waitUntil([&] {
        m_workers.Pass();
        return m_workers.pendingCount() == 0 && m_workers.slotTask(0) == nullptr &&
            m_workers.slotTask(1) == nullptr && m_workers.slotTask(2) == nullptr &&
            m_workers.slotTask(3) == nullptr && m_workers.slotTask(4) == nullptr;
    }));
    // Tasks dropped while running appear in neither the queue nor a slot, so empty slots do not
    // prove that they have finished.
    ASSERT_TRUE(waitUntil([&] {
        for (auto& t : all)
            if (t->runs.load() > 0 && !t->finished())
                return false;
        return true;
    }));
    for (size_t i = 0; i < all.size(); ++i)
    {
        // Zero is allowed too: Stop may have dropped the task before a worker took it.
        EXPECT_LE(all[i]->runs.load(), 1) << i;
        EXPECT_LE(reportedTimes[i], 1) << i;
        if (reportedTimes[i] == 1)
        {
            EXPECT_EQ(all[i]->runs.load(), 1) << i;
        }
    }
    EXPECT_EQ(m_workers.workerCount(), 5);
}

TEST(CopyFileTaskTest, CopiesCreateFoldersReplaceTargetsAndFailOnMissingSources)
{
    TempDir tmp;
    writeFile(tmp.path() / "src.txt", "source content");
    // Longer than the source, so a copy that failed to truncate the target would leave a visible
    // tail.
    writeFile(tmp.path() / "old/target.txt", "old content that is longer than the source");
    fs::create_directories(tmp.path() / "a-folder");
    writeFile(tmp.path() / "blocker", "a file where a folder must go");

    struct Case
    {
        const char* label;
        std::string src;
        std::string dest;
        bool ok;
    };
    const std::vector<Case> cases = {
        {"into missing folders", tmp / "src.txt", tmp / "new/deep/copy.txt", true},
        {"replaces a target", tmp / "src.txt", tmp / "old/target.txt", true},
        {"bare file name", tmp / "src.txt", tmp / "plain.txt", true},
        {"missing source", tmp / "nothing.txt", tmp / "never.txt", false},
        {"source is a folder", tmp / "a-folder", tmp / "never2.txt", false},
        {"target is a folder", tmp / "src.txt", tmp / "a-folder", false},
        {"folder blocked by a file", tmp / "src.txt", tmp / "blocker/copy.txt", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Run is called directly on the test thread, without workers, so no callback is needed.
        TaskWorkers::CopyFileTask task(c.src, c.dest, nullptr);
        EXPECT_EQ(task.taskType, TaskWorkers::TaskType::CopyFile);
        EXPECT_EQ(task.Run(), c.ok);
        if (c.ok)
        {
            EXPECT_EQ(ReadFile(c.dest), "source content");
        }
    }
    // The missing source must not leave an empty target behind.
    EXPECT_FALSE(fs::exists(tmp.path() / "never.txt"));
    EXPECT_TRUE(fs::is_directory(tmp.path() / "a-folder"));
}

TEST(TaskWorkersFilesTest, UnzipAndCopyTasksReportOnTheCallingThread)
{
    engine::Debug::SetStderrEnabled(false);
    TempDir tmp;
    std::string archive = tmp / "pack.zip";
    ZipBuilder(archive).file("a/one.txt", "one").file("two.txt", sampleText(10000, 4)).close();
    writeFile(tmp.path() / "file.bin", sampleText(70000, 5));

    TaskWorkers workers;
    std::vector<std::pair<std::string, bool>> results;
    auto mainThread = std::this_thread::get_id();
    auto record = [&](std::string name) {
        return [&, name](bool ok) {
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            results.emplace_back(name, ok);
        };
    };
    workers.Add(std::make_shared<TaskWorkers::UnzipTask>(archive, tmp / "out", record("unzip")));
    workers.Add(std::make_shared<TaskWorkers::CopyFileTask>(tmp / "file.bin", tmp / "c/file.bin",
                                                            record("copy")));
    // A missing archive has to arrive as a false report like any other result, not as an
    // exception.
    workers.Add(std::make_shared<TaskWorkers::UnzipTask>(tmp / "missing.zip", tmp / "out2",
                                                         record("bad unzip")));
    ASSERT_TRUE(waitUntil([&] {
        workers.Pass();
        return results.size() == 3;
    }));
    std::sort(results.begin(), results.end()); // they finish in any order
    EXPECT_EQ(results, (std::vector<std::pair<std::string, bool>>{
                           {"bad unzip", false}, {"copy", true}, {"unzip", true}}));
    EXPECT_EQ(ReadFile(tmp.path() / "out/a/one.txt"), "one");
    // The same size and seed rebuild the same text, so the expected content need not be kept.
    EXPECT_EQ(ReadFile(tmp.path() / "out/two.txt"), sampleText(10000, 4));
    EXPECT_EQ(ReadFile(tmp.path() / "c/file.bin"), sampleText(70000, 5));
    engine::Debug::SetStderrEnabled(true);
}

} // namespace
