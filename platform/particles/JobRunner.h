#pragma once
// A parallel-for runner for particle jobs.
//
// Schedule splits `count` indices into batches of `batchSize` and runs `body(begin, end)` for
// each, after the job it depends on has completed. With no workers every job runs at once, on
// the scheduling (main) thread; with N workers the batches run on a small pool of threads and
// the thread that calls Complete helps with the job it waits for. Jobs that depend on one
// another run one after another; independent jobs may run side by side. Batches are claimed
// with an atomic counter; an idle worker watches for new jobs for a moment before it sleeps.
//
// An exception from a batch is raised by the job's Complete (the other batches still run, and
// so do the jobs that depend on it).
// The body is moved into the job's record (bodies up to kInlineBody bytes are kept in place,
// so a warm runner schedules without touching the heap); it must not schedule jobs itself.
// Schedule, Complete and set_workerCount are for one thread (the main thread); changing the
// worker count first completes every scheduled job. Handles must not outlive their runner.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class JobRunner;

namespace detail {

constexpr size_t kInlineBody = 192;

// One scheduled job; records are pooled by their runner and counted by their handles.
struct JobRecord
{
    JobRunner* runner = nullptr;
    std::atomic<int> refs{0};
    int count = 0;
    int batchSize = 1;
    int batches = 0;
    alignas(std::max_align_t) unsigned char body[kInlineBody];
    void (*invoke)(void* body, int begin, int end) = nullptr;
    void (*destroy)(void* body) = nullptr;
    JobRecord* dependsOn = nullptr; // a counted reference, let go when the job is done
    // Batches are claimed and counted without the runner's mutex.
    std::atomic<int> nextBatch{0};
    std::atomic<int> batchesLeft{0};
    // Guarded by the runner's mutex.
    bool done = false;
    std::exception_ptr error;
    JobRecord* nextInQueue = nullptr;
    JobRecord* nextFree = nullptr;
};

} // namespace detail

class JobHandle
{
public:
    JobHandle() = default;
    JobHandle(const JobHandle& o);
    JobHandle(JobHandle&& o) noexcept : m_job(std::exchange(o.m_job, nullptr)) {}
    JobHandle& operator=(JobHandle o) noexcept
    {
        std::swap(m_job, o.m_job);
        return *this;
    }
    ~JobHandle();

    bool valid() const { return m_job != nullptr; }
    // True for a handle of no job.
    bool IsCompleted() const;
    // Waits until the job (and so everything it depends on) has run.
    void Complete();

private:
    friend class JobRunner;
    explicit JobHandle(detail::JobRecord* job); // takes a new reference
    detail::JobRecord* m_job = nullptr;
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
    template <class F>
    JobHandle Schedule(int count, int batchSize, F&& body, JobHandle dependsOn = {})
    {
        using Body = std::decay_t<F>;
        detail::JobRecord* job = Acquire();
        if constexpr (sizeof(Body) <= detail::kInlineBody && alignof(Body) <= alignof(std::max_align_t))
        {
            new (job->body) Body(std::forward<F>(body));
            job->invoke = [](void* b, int s, int e) { (*static_cast<Body*>(b))(s, e); };
            job->destroy = [](void* b) { static_cast<Body*>(b)->~Body(); };
        }
        else
        {
            *reinterpret_cast<Body**>(job->body) = new Body(std::forward<F>(body));
            job->invoke = [](void* b, int s, int e) { (**static_cast<Body**>(b))(s, e); };
            job->destroy = [](void* b) { delete *static_cast<Body**>(b); };
        }
        return Submit(job, count, batchSize, std::move(dependsOn));
    }
    void CompleteAll();

private:
    friend class JobHandle;
    detail::JobRecord* Acquire();
    void Recycle(detail::JobRecord* job);
    static void AddRef(detail::JobRecord* job);
    static void Release(detail::JobRecord* job);
    JobHandle Submit(detail::JobRecord* job, int count, int batchSize, JobHandle dependsOn);
    void Finish(detail::JobRecord& job); // under m_mutex
    static void RunBatch(detail::JobRecord& job, int batch, std::exception_ptr& error);
    // Claims and runs batches of `job` until none is left (without m_mutex held).
    void RunBatches(detail::JobRecord& job);
    void WorkerLoop();
    void Start(int workers);
    void Join();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    // Jobs with batches left to claim (each holds a reference), in scheduling order.
    detail::JobRecord* m_queueHead = nullptr;
    detail::JobRecord* m_queueTail = nullptr;
    std::vector<std::thread> m_threads;
    bool m_quit = false;
    // Bumped (under m_mutex) whenever a job is queued or done: idle workers watch it for a
    // short while before they sleep, so the next job of a frame finds them awake.
    std::atomic<uint64_t> m_signal{0};

    std::mutex m_poolMutex; // taken after m_mutex, never before it
    detail::JobRecord* m_free = nullptr;
    std::vector<std::unique_ptr<detail::JobRecord[]>> m_chunks;
    std::vector<detail::JobRecord*> m_pending; // CompleteAll's list, kept for its capacity
};

// One runner per engine (made on first use); the worker count is an engine setting.
JobRunner& CurrentJobRunner();

} // namespace engine
