#pragma once
#include <functional>

namespace engine {

// A queue that any thread posts to; the frame loop runs the posted actions on the main
// thread at the start of the next frame, in posting order. Actions posted while the
// queue drains run in the next frame.
class MainThread
{
public:
    // Posts to the current engine's queue; dropped when no engine exists. An exception
    // escaping an action is logged and the next action runs.
    static void Post(std::function<void()> action);
    // True on the thread that constructed the current engine.
    static bool IsMainThread();
};

} // namespace engine
