// The job runner inline and on worker pools: every index once, dependencies in order,
// independent jobs side by side, errors reach Complete.
#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <stdexcept>
#include <vector>

#include "particles/JobRunner.h"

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
