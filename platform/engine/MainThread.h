#pragma once
#include <functional>

namespace engine {

// A queue that any thread posts to; the frame loop runs the posted actions on the main
// thread at the start of the next frame, in posting order. Actions posted while the
// queue drains run in the next frame.
class MainThread
{
public:
    static void Post(std::function<void()> action);
    static bool IsMainThread();
};

} // namespace engine
