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
// The timers are kept as parallel arrays in insertion order (which is id order), so a pass
// reads the countdowns and flags contiguously; ids are found by binary search. Collected
// timers are dropped by one compaction at the end of the pass; the arrays keep their capacity,
// so a steady rate of timers allocates nothing after warm-up.
//
// Callbacks are compared by lua::SameCallable: script functions and plain function pointers
// can be removed again, other C++ callables cannot. Main thread only; callbacks may call
// every operation, also from within a pass.
#include <cstddef>
#include <cstdint>
#include <functional>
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
    size_t timerCount() const { return runningTimers.size() + addedTimers.size(); }
    size_t pooledCount() const { return pooled; }
    size_t updateCallbackCount() const;

protected:
    void onInit() override;

private:
    struct Entry
    {
        Action action;
        bool removed = false;
    };

    enum : uint8_t
    {
        kRealTime = 1,
        kRemove = 2,    // RemoveTimer: collected when a pass reaches it
        kCollected = 4, // leaves at the end of this pass
    };

    // Timers in insertion order, one array per field.
    struct Timers
    {
        std::vector<int32_t> ids;
        std::vector<float> left; // seconds until due; 0 or less is due
        std::vector<uint8_t> flags;
        std::vector<TimerCallback> callbacks;

        size_t size() const { return ids.size(); }
        void push(int32_t id, float delay, bool realTime, TimerCallback callback);
        void append(Timers& other); // moves other's timers behind ours
        void clear();
        // Index of `id`, or -1.
        ptrdiff_t find(int32_t id) const;
        // Drops the collected timers, keeping the order; returns how many went.
        size_t compact();
    };

    static void removeFirst(std::vector<Entry>& list, int walkDepth, const Action& action);
    static void compact(std::vector<Entry>& list);
    void runUpdateCallbacks();
    void runTimers(float realDelta, float scaledDelta);
    void collect();
    void runDestroyCallbacks();

    int32_t nextId = 0;
    bool isUpdating = false;
    std::vector<Entry> updateActions;
    std::vector<Entry> destroyActions;
    Timers runningTimers;
    Timers addedTimers; // added during the timer walk; they join after it
    size_t collectedCount = 0;
    size_t pooled = 0; // collected records whose room later timers reuse
    // Callbacks of a list disposed during the walk: one of them may still be running.
    std::vector<std::vector<TimerCallback>> disposedCallbacks;
    unsigned disposals = 0;
    // Real time since start-up at the previous pass; double, so real-time timers keep their
    // precision in long runs.
    double lastFrameTime = 0;

    // Walks in progress over the callback lists (removals are marks while non-zero).
    int updateWalks = 0;
    int destroyWalks = 0;
};

} // namespace tessary
