// Step routines: the promise's waits and the engine side that resumes them.
#include "engine/Coroutine.h"

#include "EngineImpl.h"
#include "engine/Time.h"

namespace engine {

// Runs step routines by polling. A co_await only records in the promise what the routine waits
// for; resumeRoutines tests that record, once after Update and once at the end of the frame, and
// resume runs the body up to its next co_await. Stopping a routine marks it finished at once, but
// its frame is freed only when no code inside it is running.
void AsyncOperation::Complete()
{
    if (m_done)
        return;
    // Set before the handlers run, so they see isDone() true and a nested Complete() returns
    // without raising the event again.
    m_done = true;
    m_progress = 1.0f;
    completed.RaiseGuarded(LogEventError("an operation's completed handler"), *this);
}

std::suspend_always Routine::promise_type::await_transform(WaitForSeconds w)
{
    wait = Wait::Seconds;
    // The deadline is fixed here: 0.5 s awaited at game time 2.0 is due once game time reaches
    // 2.5.
    until = Time::time() + w.seconds;
    return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitForSecondsRealtime w)
{
    wait = Wait::SecondsRealtime;
    until = Time::realtimeSinceStartup() + w.seconds;
    return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitUntil w)
{
    wait = Wait::Until;
    predicate = std::move(w.predicate);
    return {};
}

std::suspend_always Routine::promise_type::await_transform(std::shared_ptr<AsyncOperation> op)
{
    wait = Wait::Operation;
    operation = std::move(op);
    return {};
}

void Engine::Impl::resume(Coroutine& co)
{
    if (co.m_finished)
        return;
    auto h = co.m_routine.handle();
    co.m_resuming = true;
    h.resume();
    co.m_resuming = false;
    // A wait begun in frame 7 is first tested in frame 8, except an end-of-frame wait, which
    // ignores this number.
    co.m_waitFrame = frameCount;
    if (auto error = std::exchange(h.promise().error, nullptr))
    {
        try
        {
            std::rethrow_exception(error);
        }
        catch (...)
        {
            LogCurrentException("a coroutine", co.m_owner);
        }
    }
    // A body that stopped itself only set m_finished, as m_resuming was true; this second stop
    // frees the frame.
    if (co.m_finished || h.done())
        stop(co);
}

void Engine::Impl::stop(Coroutine& co)
{
    co.m_finished = true;
    // A routine that stops itself is still on the stack: its frame goes when it suspends.
    if (!co.m_resuming)
        co.m_routine = Routine();
}

void Engine::Impl::killRoutines(const Component* owner)
{
    for (auto& co : routines)
        if (!co->m_finished && (!owner || co->m_owner == owner))
            stop(*co);
}

void Engine::Impl::resumeRoutines(bool endOfFrame)
{
    using Wait = Routine::Wait;
    ++iterating;
    // The count is taken once, so routines started during this pass are not visited by it.
    for (size_t i = 0, n = routines.size(); i < n; ++i)
    {
        auto co = routines[i]; // resuming may start routines and grow the list
        if (co->m_finished)
            continue;
        auto& p = co->m_routine.handle().promise();
        bool ready = false;
        if (endOfFrame)
            ready = p.wait == Wait::EndOfFrame;
        else if (co->m_waitFrame < frameCount)
        {
            switch (p.wait)
            {
            case Wait::NextFrame: ready = true; break;
            case Wait::Seconds: ready = Time::time() >= p.until; break;
            case Wait::SecondsRealtime: ready = Time::realtimeSinceStartup() >= p.until; break;
            case Wait::Operation: ready = !p.operation || p.operation->isDone(); break;
            case Wait::Until:
                // The predicate lives in the routine's frame: a predicate that stops its
                // routine (or destroys the owner) must not free the frame under itself.
                co->m_resuming = true;
                try
                {
                    ready = !p.predicate || p.predicate();
                }
                catch (...)
                {
                    LogCurrentException("a coroutine's wait predicate", co->m_owner);
                    co->m_finished = true;
                }
                co->m_resuming = false;
                // Covers a predicate that threw and one that stopped its own routine: with
                // m_resuming false again, stop can free the frame.
                if (co->m_finished)
                    stop(*co);
                break;
            default: break;
            }
        }
        if (ready && !co->m_finished)
            resume(*co);
    }
    --iterating;
}

} // namespace engine
