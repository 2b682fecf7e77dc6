#include "Framework/Platform/MainThreadHandOver.h"

#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <string>

#include "engine/Log.h"
#include "engine/MainThread.h"

namespace tessary {

namespace {

struct Queue
{
    std::mutex mutex;
    std::deque<std::function<void()>> work;
    // Every post sends the frame loop its own wake-up, numbered. A drain takes everything
    // queued so far, so the wake-ups of work it took are spent: running them would drain work
    // posted during this frame's drain in the same frame.
    uint64_t posted = 0;
    uint64_t drained = 0;
};

Queue& TheQueue()
{
    // Never destroyed: work released during exit may still be handed over.
    static Queue* const q = new Queue;
    return *q;
}

// Ticket 0: drain whatever is queued.
void DrainUpTo(uint64_t ticket)
{
    auto& q = TheQueue();
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(q.mutex);
        if (ticket && ticket <= q.drained)
            return;
        batch.swap(q.work);
        q.drained = q.posted;
    }
    for (auto& work : batch)
    {
        try
        {
            work();
        }
        catch (const std::exception& e)
        {
            engine::Debug::LogException(std::string("handed-over work: ") + e.what());
        }
        catch (...)
        {
            engine::Debug::LogException("handed-over work: unknown error");
        }
        work = nullptr; // what it holds goes here, on the main thread
    }
}

} // namespace

void MainThreadHandOver::Post(std::function<void()> work)
{
    if (!work)
        return;
    auto& q = TheQueue();
    uint64_t ticket = 0;
    {
        std::lock_guard lock(q.mutex);
        q.work.push_back(std::move(work));
        ticket = ++q.posted;
    }
    // A wake-up per post: one dropped while no engine runs costs nothing, and the next post
    // after an engine exists drains what waited.
    engine::MainThread::Post([ticket] { DrainUpTo(ticket); });
}

void MainThreadHandOver::Drain()
{
    DrainUpTo(0);
}


size_t MainThreadHandOver::Pending()
{
    auto& q = TheQueue();
    std::lock_guard lock(q.mutex);
    return q.work.size();
}

void MainThreadHandOver::ReleaseOnMainThread(std::function<void()> release)
{
    if (engine::MainThread::IsMainThread())
        release();
    else
        Post(std::move(release));
}

} // namespace tessary
