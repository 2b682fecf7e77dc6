// The job runner inline and on worker pools: every index once, dependencies in order,
// independent jobs side by side, errors reach Complete; native arrays.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <numeric>
#include <stdexcept>
#include <vector>

#include "particles/JobRunner.h"
#include "particles/NativeArray.h"

using engine::JobHandle;
using engine::JobRunner;

TEST(JobRunner, ChainsRunInOrderForEveryWorkerCountAndBatchSize)
{
    constexpr int kCount = 10007; // not a multiple of any batch size
    for (int workers : {0, 1, 3, 8})
        for (int batch : {1, 64, 4096, 0})
        {
            JobRunner runner(workers);
            std::vector<int> a(kCount, -1), b(kCount, -1);
            std::vector<std::atomic<int>> visits(kCount);
            // Two chains: a = i, then a*3, then +1; b = 7 - i on its own.
            JobHandle h = runner.Schedule(kCount, batch, [&](int s, int e) {
                for (int i = s; i < e; ++i)
                    a[i] = i, visits[i].fetch_add(1);
            });
            h = runner.Schedule(kCount, batch, [&](int s, int e) {
                for (int i = s; i < e; ++i)
                    a[i] *= 3;
            }, h);
            JobHandle other = runner.Schedule(kCount, batch, [&](int s, int e) {
                for (int i = s; i < e; ++i)
                    b[i] = 7 - i;
            });
            // An empty job in the middle of the chain still orders it.
            h = runner.Schedule(0, batch, [](int, int) { FAIL() << "nothing to run"; }, h);
            h = runner.Schedule(kCount, batch, [&](int s, int e) {
                for (int i = s; i < e; ++i)
                    a[i] += 1;
            }, h);
            h.Complete();
            EXPECT_TRUE(h.IsCompleted());
            other.Complete();
            int wrong = 0;
            for (int i = 0; i < kCount; ++i)
                wrong += (a[i] != 3 * i + 1) + (b[i] != 7 - i) + (visits[i].load() != 1);
            EXPECT_EQ(wrong, 0) << workers << " workers, batch " << batch;
        }
}

TEST(JobRunner, WorkerCountChangesCompleteFirstAndErrorsReachComplete)
{
    JobRunner runner(4);
    std::atomic<int> sum{0};
    JobHandle h = runner.Schedule(1000, 10, [&](int s, int e) { sum += e - s; });
    runner.set_workerCount(0); // completes the job first
    EXPECT_TRUE(h.IsCompleted());
    EXPECT_EQ(sum.load(), 1000);
    EXPECT_THROW(runner.set_workerCount(-1), std::invalid_argument);
    EXPECT_THROW(runner.set_workerCount(JobRunner::kMaxWorkers + 1), std::invalid_argument);
    EXPECT_TRUE(JobHandle().IsCompleted());

    for (int workers : {0, 2})
    {
        runner.set_workerCount(workers);
        auto bad = [&] {
            JobHandle j = runner.Schedule(100, 7, [](int s, int) {
                if (s == 49)
                    throw std::runtime_error("batch failed");
            });
            j.Complete();
        };
        EXPECT_THROW(bad(), std::runtime_error) << workers;
        // The runner keeps working after a failed job.
        sum = 0;
        runner.Schedule(50, 3, [&](int s, int e) { sum += e - s; }).Complete();
        EXPECT_EQ(sum.load(), 50);
    }
}

TEST(NativeArray, ZeroedSharedByCopiesGrowsKeepingElementsAndChecksIndicesInDebug)
{
    auto a = engine::NativeArray<int>::Allocate(3);
    EXPECT_EQ(a[0] + a[1] + a[2], 0);
    a[1] = 7;
    engine::NativeArray<int> job = a; // a job's copy: the same storage
    job[2] = 9;
    EXPECT_EQ(a[2], 9);
    a.Resize(6);
    EXPECT_EQ((std::vector<int>(a.data(), a.data() + 6)), (std::vector<int>{0, 7, 9, 0, 0, 0}));
    EXPECT_EQ(a.Prefix(2).Length(), 2);
    EXPECT_EQ(a.Prefix(99).Length(), 6);
#ifndef NDEBUG
    EXPECT_THROW(a[6], std::out_of_range);
    EXPECT_THROW(a[-1], std::out_of_range);
    EXPECT_THROW(a.Prefix(2)[2], std::out_of_range);
#endif
    a.Clear();
    EXPECT_EQ(a[1], 0);
    a.Dispose();
    EXPECT_FALSE(a.IsCreated());
    EXPECT_EQ(a.Length(), 0);
}

TEST(JobRunner, DroppedHandlesStillRunAndLargeBodiesWork)
{
    // Rounds: CompleteAll once returned while a worker still ran a job's last claimed batch.
    for (int workers : {0, 3, 3, 3, 3, 3, 3, 3, 3})
    {
        JobRunner runner(workers);
        std::atomic<int> sum{0};
        JobHandle chain;
        for (int k = 0; k < 500; ++k)
        {
            // Every other job chains on the previous one; no handle is kept but the last.
            JobHandle h = runner.Schedule(100, 7, [&](int s, int e) { sum += e - s; },
                k % 2 ? chain : JobHandle());
            chain = h;
        }
        std::array<int, 200> big{}; // larger than a record's in-place storage
        big[199] = 5;
        runner.Schedule(10, 1, [big, &sum](int, int) { sum += big[199]; });
        runner.CompleteAll();
        EXPECT_EQ(sum.load(), 500 * 100 + 10 * 5) << workers;
    }
}
