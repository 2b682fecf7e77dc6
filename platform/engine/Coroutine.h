#pragma once
// Step routines: C++20 coroutines started on a component, resumed by the frame loop.
//
//   engine::Routine Blink(MyComp* self) {
//       co_await engine::NextFrame{};
//       co_await engine::WaitForSeconds{0.5f};        // scaled time
//       co_await engine::WaitForSecondsRealtime{1.0f}; // unscaled real time
//       co_await engine::WaitForEndOfFrame{};
//       co_await someAsyncOperation;                   // a std::shared_ptr<AsyncOperation>
//   }
//   comp->StartCoroutine(Blink(comp));
//
// A routine runs at once up to its first co_await. Waits other than WaitForEndOfFrame
// resume at the earliest on the frame after the one in which they began. It dies (its frame
// is destroyed without resuming) when stopped, when its component or object is destroyed,
// or when its object is deactivated; disabling the component alone does not stop it.
// An exception escaping a routine is logged as an exception line and ends that routine.
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "engine/Event.h"

namespace engine {

// An engine operation that finishes on a later frame (bundle loads, web requests...).
class AsyncOperation
{
public:
    virtual ~AsyncOperation() = default;
    bool isDone() const { return m_done; }
    float progress() const { return m_done ? 1.0f : m_progress; }
    Event<AsyncOperation&> completed; // raised once, on the main thread, when done

    // For the engine systems that drive the operation (main thread).
    void SetProgress(float p) { m_progress = p; }
    void Complete();

private:
    bool m_done = false;
    float m_progress = 0.0f;
};

struct NextFrame {};
struct WaitForEndOfFrame {};
struct WaitForSeconds { float seconds; };
struct WaitForSecondsRealtime { float seconds; };
// Resumes on the first frame at which the predicate is true (checked each frame).
// GCC 12 destroys the temporaries of a co_await operand twice: capture only references or
// trivially copyable values in the predicate (a captured shared_ptr is freed twice).
struct WaitUntil { std::function<bool()> predicate; };

class Component;

class Routine
{
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    // What the routine currently waits for.
    enum class Wait { None, NextFrame, EndOfFrame, Seconds, SecondsRealtime, Until, Operation, Done };

    struct promise_type
    {
        Wait wait = Wait::None;
        double until = 0; // Seconds: game time; SecondsRealtime: real time
        std::function<bool()> predicate;
        std::shared_ptr<AsyncOperation> operation;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { wait = Wait::Done; return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        std::suspend_always await_transform(NextFrame) { wait = Wait::NextFrame; return {}; }
        std::suspend_always await_transform(WaitForEndOfFrame) { wait = Wait::EndOfFrame; return {}; }
        std::suspend_always await_transform(WaitForSeconds w);
        std::suspend_always await_transform(WaitForSecondsRealtime w);
        std::suspend_always await_transform(WaitUntil w);
        std::suspend_always await_transform(std::shared_ptr<AsyncOperation> op);
        template <typename Op>
        std::suspend_always await_transform(const std::shared_ptr<Op>& op)
        {
            return await_transform(std::static_pointer_cast<AsyncOperation>(op));
        }
    };

    Routine() = default;
    explicit Routine(Handle h) : m_handle(h) {}
    Routine(Routine&& o) noexcept : m_handle(std::exchange(o.m_handle, {})) {}
    Routine& operator=(Routine&& o) noexcept
    {
        if (this != &o)
        {
            reset();
            m_handle = std::exchange(o.m_handle, {});
        }
        return *this;
    }
    ~Routine() { reset(); }

    bool valid() const { return bool(m_handle); }
    bool done() const { return !m_handle || m_handle.done(); }
    Handle handle() const { return m_handle; }
    Handle release() { return std::exchange(m_handle, {}); }

private:
    void reset()
    {
        if (m_handle)
            m_handle.destroy();
        m_handle = {};
    }
    Handle m_handle;
};

// A started routine. The engine owns it while it runs; callers keep the handle to stop it.
class Coroutine
{
public:
    explicit Coroutine(Routine routine, Component* owner)
        : m_routine(std::move(routine)), m_owner(owner)
    {
    }
    Coroutine(const Coroutine&) = delete;
    Coroutine& operator=(const Coroutine&) = delete;

    // False once the routine finished, failed or was stopped.
    bool isRunning() const { return !m_finished; }
    Component* owner() const { return m_finished ? nullptr : m_owner; }

private:
    friend class Component;
    friend class Engine; // the frame loop resumes and stops routines
    Routine m_routine;
    Component* m_owner;
    int m_waitFrame = 0;     // frame at which the current wait began
    bool m_resuming = false; // inside the routine's body: its frame must not be destroyed now
    bool m_finished = false;
};

} // namespace engine
