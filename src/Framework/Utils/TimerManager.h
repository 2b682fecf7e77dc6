#pragma once
// The scripts' clock: a component singleton that runs one pass per frame.
//
// A pass, from the component's Update:
//   1. the native script library's per-frame update (scriptlib::Update);
//   2. the per-frame callbacks, in insertion order; one added during the walk runs in it;
//   3. the timers, in insertion order, each counting down by the real or the scaled frame
//      time; a due timer's callback returns its next delay (0, negative or NaN ends it);
//   4. timers added during the walk join the running list, collected ones go to the pool.
// A timer is called at most once per pass. Removing a callback or a timer during a walk only
// marks it, so no other entry of that walk is skipped; the lists are compacted after it.
// Errors escaping a callback are logged as warnings ("<type>: <what>") and the walk goes on:
// a failing timer ends, a failing per-frame callback stays.
//
// Dispose (also from SingletonManager::ClearSingletons) empties everything, runs the destroy
// callbacks once and numbers new timers from 0 again; the passes go on, empty. The
// destruction handler runs the destroy callbacks unless ApplicationUtil::ApplicationDestroy
// is set; it replaces the singleton base's handler (no onFinalize, the stored instance stays).
//
// Callbacks are compared by lua::SameCallable: script functions and plain function pointers
// can be removed again, other C++ callables cannot. Main thread only; callbacks may call
// every operation, also from within a pass.
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Framework/Singleton/MonoSingleton.h"

namespace tessary {

class TimerManager : public MonoSingleton<TimerManager>
{
public:
    using TimerCallback = std::function<float()>;
    // Callback errors logged since the process started (the player's summary counts them).
    static inline size_t failedCallbacks = 0;
    using Action = std::function<void()>;

    // One timer. Pooled: a collected node is reset and reused by a later AddTimer.
    class TimerNode
    {
    public:
        int32_t id = 0;
        TimerCallback callback;
        float updateTime = 0; // seconds left; 0 or less is due
        bool realTime = false;
        bool isRemove = false;

        // Keeps the id until the node is reused.
        void Reset();

    private:
        friend class TimerManager;
        bool collected = false; // in waitRemoveNodes for this pass
    };

    // The id of the new timer. `delay` counts from the next pass that runs; a timer added from
    // a timer callback joins after the current walk.
    int32_t AddTimer(float delay, TimerCallback callback, bool realTime = false);
    // Marks the timer; the next pass that reaches it collects it without calling it. Unknown
    // ids do nothing.
    void RemoveTimer(int32_t id);

    void AddUpdateCallback(Action action);
    // Removes the first equal entry, when there is one.
    void RemoveUpdateCallback(const Action& action);
    void AddDestroyCallback(Action action);
    void RemoveDestroyCallback(const Action& action);

    void Dispose() override;

    // The pass.
    void Update() override;
    void OnDestroy() override;

    // Live timers (running or waiting to join), pooled nodes and per-frame callbacks.
    size_t timerCount() const { return timerNodeDic.size(); }
    size_t pooledCount() const { return idleTimerNodes.size(); }
    size_t updateCallbackCount() const;

protected:
    void onInit() override;

private:
    using NodePtr = std::shared_ptr<TimerNode>;
    struct Entry
    {
        Action action;
        bool removed = false;
    };

    static void removeFirst(std::vector<Entry>& list, int walkDepth, const Action& action);
    static void compact(std::vector<Entry>& list);
    void runUpdateCallbacks();
    void runTimers(float realDelta, float scaledDelta);
    void collect();
    void runDestroyCallbacks();

    int32_t nextId = 0;
    std::unordered_map<int32_t, NodePtr> timerNodeDic;
    bool isUpdating = false;
    std::vector<Entry> updateActions;
    std::vector<Entry> destroyActions;
    std::vector<NodePtr> runningTimerNodes;
    std::vector<NodePtr> idleTimerNodes;
    std::vector<NodePtr> waitRemoveNodes;
    std::vector<NodePtr> dirtyAddNodes;
    // Real time since start-up at the previous pass; double, so real-time timers keep their
    // precision in long runs.
    double lastFrameTime = 0;

    // Walks in progress over the callback lists (removals are marks while non-zero).
    int updateWalks = 0;
    int destroyWalks = 0;
};

} // namespace tessary
