#include "particles/JobRunner.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <string>

#include "engine/Engine.h"

namespace engine {

struct JobHandle::Job
{
    JobRunner* runner = nullptr;
    int count = 0;
    int batchSize = 1;
    int batches = 0;
    std::function<void(int, int)> body;
    std::shared_ptr<Job> dependsOn;
    // Guarded by the runner's mutex.
    int nextBatch = 0;
    int batchesLeft = 0;
    bool done = false;
    std::exception_ptr error;
    std::condition_variable* doneSignal = nullptr;
    std::mutex* mutex = nullptr;
};

namespace {

// Under the runner's mutex. The dependency is let go so chains of jobs do not pile up.
void Finish(JobHandle::Job& job)
{
    job.done = true;
    job.dependsOn.reset();
    job.doneSignal->notify_all();
}

void RunBatch(JobHandle::Job& job, int batch, std::exception_ptr& error)
{
    const int begin = batch * job.batchSize;
    const int end = std::min(job.count, begin + job.batchSize);
    try
    {
        job.body(begin, end);
    }
    catch (...)
    {
        error = std::current_exception();
    }
}

} // namespace

bool JobHandle::IsCompleted() const
{
    if (!m_job)
        return true;
    std::lock_guard lock(*m_job->mutex);
    return m_job->done;
}

void JobHandle::Complete()
{
    if (!m_job)
        return;
    Job& job = *m_job;
    std::shared_ptr<Job> dep;
    {
        std::lock_guard lock(*job.mutex);
        dep = job.dependsOn;
    }
    if (dep)
        JobHandle(dep).Complete();
    std::unique_lock lock(*job.mutex);
    if (job.batches == 0 && !job.done)
        Finish(job);
    // Help with the batches nobody has claimed yet, then wait for the rest.
    while (job.nextBatch < job.batches)
    {
        const int b = job.nextBatch++;
        lock.unlock();
        std::exception_ptr error;
        RunBatch(job, b, error);
        lock.lock();
        if (error && !job.error)
            job.error = error;
        if (--job.batchesLeft == 0)
            Finish(job);
    }
    job.doneSignal->wait(lock, [&] { return job.done; });
    if (job.error)
    {
        auto e = std::exchange(job.error, nullptr);
        lock.unlock();
        std::rethrow_exception(e);
    }
}

JobRunner::JobRunner(int workers)
{
    set_workerCount(workers);
}

JobRunner::~JobRunner()
{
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
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    for (auto& t : m_threads)
        t.join();
    m_threads.clear();
}

JobHandle JobRunner::Schedule(int count, int batchSize, std::function<void(int, int)> body,
    JobHandle dependsOn)
{
    auto job = std::make_shared<JobHandle::Job>();
    job->runner = this;
    job->count = std::max(0, count);
    job->batchSize = std::max(1, batchSize);
    job->batches = int((int64_t(job->count) + job->batchSize - 1) / job->batchSize);
    job->batchesLeft = job->batches;
    job->body = std::move(body);
    job->mutex = &m_mutex;
    job->doneSignal = &m_wake;
    if (!dependsOn.IsCompleted())
        job->dependsOn = dependsOn.m_job;
    if (job->batches == 0 && !job->dependsOn)
    {
        job->done = true;
        return JobHandle(job);
    }
    if (m_threads.empty())
    {
        // Inline: everything scheduled before has already run. An error waits for Complete.
        for (int b = 0; b < job->batches; ++b)
        {
            std::exception_ptr error;
            RunBatch(*job, b, error);
            if (error && !job->error)
                job->error = error;
        }
        job->nextBatch = job->batches;
        job->batchesLeft = 0;
        job->done = true;
        job->dependsOn.reset();
        return JobHandle(job);
    }
    {
        std::lock_guard lock(m_mutex);
        if (job->batches == 0 && job->dependsOn->done)
            Finish(*job);
        if (!job->done)
            m_queue.push_back(job);
    }
    m_wake.notify_all();
    return JobHandle(job);
}

void JobRunner::CompleteAll()
{
    std::vector<std::shared_ptr<JobHandle::Job>> pending;
    {
        std::lock_guard lock(m_mutex);
        pending.assign(m_queue.begin(), m_queue.end());
    }
    std::exception_ptr first;
    for (auto& j : pending)
    {
        try
        {
            JobHandle(j).Complete();
        }
        catch (...)
        {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}

void JobRunner::WorkerLoop()
{
    std::unique_lock lock(m_mutex);
    while (true)
    {
        // Drop jobs whose batches are all claimed; take the first whose dependency is done.
        std::shared_ptr<JobHandle::Job> job;
        for (auto it = m_queue.begin(); it != m_queue.end();)
        {
            auto& j = *it;
            const bool ready = !j->dependsOn || j->dependsOn->done;
            if (j->nextBatch >= j->batches)
            {
                // An empty job that waited on its dependency completes with it.
                if (j->batches == 0 && ready && !j->done)
                    Finish(*j);
                if (j->batches > 0 || j->done)
                {
                    it = m_queue.erase(it);
                    continue;
                }
            }
            else if (ready)
            {
                job = j;
                break;
            }
            ++it;
        }
        if (!job)
        {
            if (m_quit)
                return;
            m_wake.wait(lock);
            continue;
        }
        const int b = job->nextBatch++;
        lock.unlock();
        std::exception_ptr error;
        RunBatch(*job, b, error);
        lock.lock();
        if (error && !job->error)
            job->error = error;
        if (--job->batchesLeft == 0)
            Finish(*job);
    }
}

JobRunner& CurrentJobRunner()
{
    return Engine::Current().LayerState<JobRunner>();
}

} // namespace engine
