#pragma once
// A parallel-for runner for particle jobs.
//
// Schedule splits `count` indices into batches of `batchSize` and runs `body(begin, end)` for
// each, after the job it depends on has completed. With no workers every job runs at once, on
// the scheduling (main) thread; with N workers the batches run on a small pool of threads and
// the thread that calls Complete helps with the job it waits for. Jobs that depend on one
// another run one after another; independent jobs may run side by side.
//
// An exception from a batch is raised by the job's Complete (the other batches still run, and
// so do the jobs that depend on it).
// The body must stay valid until the job completes, and must not schedule jobs itself.
// Schedule, Complete and set_workerCount are for one thread (the main thread); changing the
// worker count first completes every scheduled job.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class JobRunner;

class JobHandle
{
public:
    JobHandle() = default;
    bool valid() const { return bool(m_job); }
    // True for a handle of no job.
    bool IsCompleted() const;
    // Waits until the job (and so everything it depends on) has run.
    void Complete();

    struct Job; // internal to the runner

private:
    friend class JobRunner;
    explicit JobHandle(std::shared_ptr<Job> job) : m_job(std::move(job)) {}
    std::shared_ptr<Job> m_job;
};

class JobRunner
{
public:
    explicit JobRunner(int workers = 0);
    ~JobRunner(); // completes every job, then joins the workers
    JobRunner(const JobRunner&) = delete;
    JobRunner& operator=(const JobRunner&) = delete;

    int workerCount() const { return int(m_threads.size()); }
    // 0 (inline) to kMaxWorkers; other values raise std::invalid_argument.
    void set_workerCount(int workers);
    static constexpr int kMaxWorkers = 64;

    // A batch size below 1 counts as 1; a count of 0 or less makes a job with nothing to do.
    JobHandle Schedule(int count, int batchSize, std::function<void(int, int)> body,
        JobHandle dependsOn = {});
    void CompleteAll();

private:
    void WorkerLoop();
    bool RunOneBatch(JobHandle::Job& job); // false when no batch was left
    void Start(int workers);
    void Join();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<JobHandle::Job>> m_queue; // jobs with batches left to claim
    std::vector<std::thread> m_threads;
    bool m_quit = false;
};

// One runner per engine (made on first use); the worker count is an engine setting.
JobRunner& CurrentJobRunner();

} // namespace engine
