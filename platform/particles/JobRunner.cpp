/*
 * Runs jobs, split into batches of indices, on worker threads and on the thread that waits for
 * them. Submit fills a pooled record and runs it on the spot or queues it; workers and
 * JobHandle::Complete then claim batches from it, and the thread that ends the last batch calls
 * Finish. m_mutex covers the queue, completion and the release of dependencies, while m_poolMutex
 * covers the free list and may be taken inside m_mutex, never the other way round. Handles, the
 * queue, dependent jobs and running workers each hold a reference, and a record returns to the
 * pool when the last is dropped.
 */
#include "particles/JobRunner.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>

#include "engine/Engine.h"

namespace engine {

using detail::JobRecord;

namespace {
constexpr int kChunk = 64; // records made at a time when the pool runs dry
constexpr auto kSpin = std::chrono::microseconds(200); // an idle worker's watch before it sleeps
}

// ---- handles ---------------------------------------------------------------------------------

JobHandle::JobHandle(JobRecord* job) : m_job(job)
{
    JobRunner::AddRef(job);
}

JobHandle::JobHandle(const JobHandle& o) : m_job(o.m_job)
{
    if (m_job)
        JobRunner::AddRef(m_job);
}

JobHandle::~JobHandle()
{
    if (m_job)
        JobRunner::Release(m_job);
}

bool JobHandle::IsCompleted() const
{
    // An empty handle means "nothing to wait for"; Submit relies on this when no dependency is
    // given.
    if (!m_job)
        return true;
    std::lock_guard lock(m_job->runner->m_mutex);
    return m_job->done;
}

// Works through the chain from its far end: the dependency is completed first, then this job's
// unclaimed batches are run here, then the rest is waited for. The handle's own reference keeps
// the record valid throughout.
void JobHandle::Complete()
{
    if (!m_job)
        return;
    JobRecord& job = *m_job;
    JobRunner& runner = *job.runner;
    std::exception_ptr error;
    JobHandle dep;
    {
        std::lock_guard lock(runner.m_mutex);
        // Read under the lock because Finish may clear the link at any moment; the handle then
        // keeps the dependency's record from being recycled.
        if (job.dependsOn)
            dep = JobHandle(job.dependsOn);
    }
    try
    {
        dep.Complete();
    }
    catch (...)
    {
        // Held back so that this job still completes. A dependency's error is reported ahead of
        // the job's own.
        error = std::current_exception();
    }
    {
        std::lock_guard lock(runner.m_mutex);
        // A job without batches has no last batch to finish it, so it is finished here once its
        // dependency is done, unless a worker did so first.
        if (job.batches == 0 && !job.done)
            runner.Finish(job);
    }
    // Help with the batches nobody has claimed yet, then wait for the rest.
    runner.RunBatches(job);
    std::unique_lock lock(runner.m_mutex);
    runner.m_wake.wait(lock, [&] { return job.done; });
    // The exchange hands the error out once; a second Complete on the same job does not raise it
    // again.
    if (!error)
        error = std::exchange(job.error, nullptr);
    lock.unlock();
    if (error)
        std::rethrow_exception(error);
}

// ---- the pool of records ------------------------------------------------------------------------

void JobRunner::AddRef(JobRecord* job)
{
    job->refs.fetch_add(1, std::memory_order_relaxed);
}

void JobRunner::Release(JobRecord* job)
{
    // fetch_sub returns the count before the decrement, so 1 marks the last holder. acq_rel makes
    // the other holders' writes visible before the record is reused.
    if (job->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        job->runner->Recycle(job);
}

JobRecord* JobRunner::Acquire()
{
    std::lock_guard lock(m_poolMutex);
    if (!m_free)
    {
        // The chunks stay in m_chunks, so record pointers remain valid while records move on and
        // off the free list.
        auto chunk = std::make_unique<JobRecord[]>(kChunk);
        for (int i = 0; i < kChunk; ++i)
        {
            chunk[i].runner = this;
            chunk[i].nextFree = m_free;
            m_free = &chunk[i];
        }
        m_chunks.push_back(std::move(chunk));
    }
    JobRecord* job = m_free;
    m_free = job->nextFree;
    job->nextFree = nullptr;
    return job;
}

void JobRunner::Recycle(JobRecord* job)
{
    // A job is let go only once done, so its body and dependency are already gone.
    std::lock_guard lock(m_poolMutex);
    job->error = nullptr;
    job->nextFree = m_free;
    m_free = job;
}

// ---- running ----------------------------------------------------------------------------------

void JobRunner::RunBatch(JobRecord& job, int batch, std::exception_ptr& error)
{
    const int begin = batch * job.batchSize;
    // With count 10 and batchSize 4 the ranges are 0..4, 4..8 and 8..10, the end being excluded.
    // The 64-bit sum keeps a range near the top of int from overflowing.
    const int end = int(std::min<int64_t>(job.count, int64_t(begin) + job.batchSize));
    try
    {
        job.invoke(job.body, begin, end);
    }
    catch (...)
    {
        // An exception leaving a worker thread would end the process; caught here, it also lets
        // the batch be counted as ended.
        error = std::current_exception();
    }
}

void JobRunner::RunBatches(JobRecord& job)
{
    while (true)
    {
        // Each caller gets a different number, so no batch runs twice. The counter runs past
        // batches when callers find nothing left, which is why it is compared with >=.
        const int b = job.nextBatch.fetch_add(1, std::memory_order_relaxed);
        if (b >= job.batches)
            return;
        std::exception_ptr error;
        RunBatch(job, b, error);
        if (error)
        {
            std::lock_guard lock(m_mutex);
            // Only the first error is kept, and the remaining batches still run.
            if (!job.error)
                job.error = error;
        }
        // The last batch to end completes the job (acq_rel: every batch's writes come first).
        if (job.batchesLeft.fetch_sub(1, std::memory_order_acq_rel) == 1)
        {
            std::lock_guard lock(m_mutex);
            Finish(job);
        }
    }
}

// The caller must hold m_mutex and must not call this twice for one job. The body is destroyed
// here, before any waiter can take the lock and see done.
void JobRunner::Finish(JobRecord& job)
{
    job.done = true;
    if (job.destroy)
    {
        job.destroy(job.body);
        job.destroy = nullptr;
    }
    job.invoke = nullptr;
    // The dependency is let go so chains of jobs do not pile up.
    if (JobRecord* dep = std::exchange(job.dependsOn, nullptr))
        Release(dep);
    // The new count reaches workers that are still spinning, and the notify reaches sleeping
    // workers and threads in Complete; either may now find a dependent job ready.
    m_signal.fetch_add(1, std::memory_order_release);
    m_wake.notify_all();
}

JobRunner::JobRunner(int workers)
{
    set_workerCount(workers);
}

JobRunner::~JobRunner()
{
    // A destructor must not throw, so errors left in unfinished jobs are dropped here.
    try
    {
        CompleteAll();
    }
    catch (...)
    {
    }
    Join();
}

void JobRunner::set_workerCount(int workers)
{
    if (workers < 0 || workers > kMaxWorkers)
        throw std::invalid_argument("JobRunner.workerCount: " + std::to_string(workers) +
                                    " is outside 0.." + std::to_string(kMaxWorkers));
    if (workers == workerCount())
        return;
    // Queued jobs must be done before the workers go, because with no workers Submit runs new jobs
    // at once and assumes the earlier ones have ended. An error from a job leaves here with the
    // old workers still in place.
    CompleteAll();
    Join();
    Start(workers);
}

void JobRunner::Start(int workers)
{
    m_quit = false;
    m_threads.reserve(size_t(workers));
    for (int i = 0; i < workers; ++i)
        m_threads.emplace_back([this] { WorkerLoop(); });
}

void JobRunner::Join()
{
    {
        // Set under the lock so that a worker cannot test the flag, miss the change and then go to
        // sleep.
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    for (auto& t : m_threads)
        t.join();
    m_threads.clear();
}

JobHandle JobRunner::Submit(JobRecord* job, int count, int batchSize, JobHandle dependsOn)
{
    // A negative count becomes an empty job, and a batch size below 1 becomes 1, which also keeps
    // the division from dividing by zero.
    job->count = std::max(0, count);
    job->batchSize = std::max(1, batchSize);
    // Rounds up: 10 items in batches of 4 give (10 + 3) / 4 = 3, and 0 items give 0.
    job->batches = int((int64_t(job->count) + job->batchSize - 1) / job->batchSize);
    job->batchesLeft.store(job->batches, std::memory_order_relaxed);
    job->nextBatch.store(0, std::memory_order_relaxed);
    job->done = false;
    job->error = nullptr;
    job->dependsOn = nullptr;
    job->nextInQueue = nullptr;
    if (!dependsOn.IsCompleted())
    {
        // Only a dependency that is still unfinished is linked; the link holds a reference that
        // Finish gives back.
        job->dependsOn = dependsOn.m_job;
        AddRef(job->dependsOn);
    }
    // Taken before the job can run, so the record cannot be recycled before it is returned.
    JobHandle handle(job);
    if (m_threads.empty() || (job->batches == 0 && !job->dependsOn))
    {
        // Inline: everything scheduled before has already run. An error waits for Complete.
        for (int b = 0; b < job->batches; ++b)
        {
            std::exception_ptr error;
            RunBatch(*job, b, error);
            if (error && !job->error)
                job->error = error;
        }
        std::lock_guard lock(m_mutex);
        // Marks every batch as claimed, so a later Complete finds nothing to run.
        job->nextBatch.store(job->batches, std::memory_order_relaxed);
        job->batchesLeft.store(0, std::memory_order_relaxed);
        Finish(*job);
        return handle;
    }
    {
        std::lock_guard lock(m_mutex);
        // The dependency may have ended since it was tested above, in which case the empty job is
        // finished here and not queued.
        if (job->batches == 0 && job->dependsOn->done)
            Finish(*job);
        if (!job->done)
        {
            // The queue's own reference, given back when a worker unlinks the record.
            AddRef(job);
            if (m_queueTail)
                m_queueTail->nextInQueue = job;
            else
                m_queueHead = job;
            m_queueTail = job;
            m_signal.fetch_add(1, std::memory_order_release);
        }
    }
    m_wake.notify_all();
    return handle;
}

void JobRunner::CompleteAll()
{
    m_pending.clear();
    {
        std::lock_guard lock(m_mutex);
        // The jobs are noted first, each with a reference, because Complete takes the same lock
        // and workers unlink records meanwhile.
        for (JobRecord* j = m_queueHead; j; j = j->nextInQueue)
        {
            AddRef(j);
            m_pending.push_back(j);
        }
    }
    std::exception_ptr first;
    for (JobRecord* j : m_pending)
    {
        try
        {
            JobHandle(j).Complete();
        }
        catch (...)
        {
            // The first error is kept while the other jobs are still completed, and it is raised
            // once the list is empty.
            if (!first)
                first = std::current_exception();
        }
        Release(j);
    }
    m_pending.clear();
    if (first)
        std::rethrow_exception(first);
}

void JobRunner::WorkerLoop()
{
    std::unique_lock lock(m_mutex);
    while (true)
    {
        // Drop jobs that are done (one whose batches are all claimed may still be running, and
        // CompleteAll finds what it waits for in this queue); take the first ready job.
        JobRecord* job = nullptr;
        JobRecord* prev = nullptr;
        for (JobRecord* j = m_queueHead; j;)
        {
            // A job whose dependency is still running is stepped over, so later jobs may start
            // before it.
            const bool ready = !j->dependsOn || j->dependsOn->done;
            if (j->nextBatch.load(std::memory_order_relaxed) >= j->batches)
            {
                // An empty job that waited on its dependency completes with it.
                if (j->batches == 0 && ready && !j->done)
                    Finish(*j);
                if (j->done)
                {
                    JobRecord* next = j->nextInQueue;
                    (prev ? prev->nextInQueue : m_queueHead) = next;
                    if (m_queueTail == j)
                        m_queueTail = prev;
                    j->nextInQueue = nullptr;
                    Release(j);
                    j = next;
                    continue;
                }
            }
            else if (ready)
            {
                job = j;
                break;
            }
            prev = j;
            j = j->nextInQueue;
        }
        if (!job)
        {
            // Tested only when no job is ready, so a stopping worker first takes the work it can
            // find.
            if (m_quit)
                return;
            // Watch for new work for a moment (a frame's jobs come in quick succession), then
            // sleep until told.
            const uint64_t seen = m_signal.load(std::memory_order_acquire);
            // The signal was read under the lock, so anything raised after the scan differs from
            // seen. The lock is let go while spinning so that others can submit and finish jobs.
            lock.unlock();
            const auto until = std::chrono::steady_clock::now() + kSpin;
            bool changed = false;
            for (int spin = 0; !changed; ++spin)
            {
                changed = m_signal.load(std::memory_order_acquire) != seen;
                // The clock is read only once in 64 rounds, as the signal test is far cheaper.
                if (!changed && (spin & 63) == 63)
                {
                    if (std::chrono::steady_clock::now() > until)
                        break;
                    std::this_thread::yield();
                }
            }
            lock.lock();
            // Comparing with seen again closes the gap between the spin and the sleep: a signal
            // raised in between makes the wait return at once.
            m_wake.wait(lock, [&] { return m_quit || m_signal.load(std::memory_order_relaxed) != seen; });
            continue;
        }
        AddRef(job); // the queue may drop it while its batches run
        lock.unlock();
        RunBatches(*job);
        Release(job);
        lock.lock();
    }
}

JobRunner& CurrentJobRunner()
{
    return Engine::Current().LayerState<JobRunner>();
}

} // namespace engine
