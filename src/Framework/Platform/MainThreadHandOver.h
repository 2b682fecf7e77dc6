#pragma once
// Work that threads of the native side hand to the main thread: the Java callback proxies and
// the iOS background-download entry run on threads they do not own, while script code and the
// Lua state may only be touched on the main thread.
//
// Post queues work from any thread and returns at once. The engine's frame loop drains the
// queue on the main thread at the start of every frame that follows a post (through
// engine::MainThread, so it needs no component), running the work in arrival order outside
// the lock; work posted while a drain runs waits for the next frame. Work posted while no
// engine runs stays queued until the next drain. An exception escaping a piece of work is
// logged as an exception line and the drain goes on.
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>

namespace tessary {

class MainThreadHandOver
{
public:
    static void Post(std::function<void()> work);
    // Runs everything queued so far; main thread only (the frame loop calls it).
    static void Drain();
    static size_t Pending();

    // Shares `value` between threads but destroys it on the main thread only: when the last
    // owner lets go on another thread, the value is handed over and destroyed by the next drain.
    template <class T>
    static std::shared_ptr<T> MakeShared(T value)
    {
        return std::shared_ptr<T>(new T(std::move(value)), [](T* p) {
            ReleaseOnMainThread([p] { delete p; });
        });
    }

private:
    // Runs `release` now on the main thread, else hands it over.
    static void ReleaseOnMainThread(std::function<void()> release);
};

} // namespace tessary
