/*
 * Drives per-frame callbacks and countdown timers from Update, and runs destroy callbacks at
 * disposal or destruction. In a pass the per-frame callbacks come first, then runTimers counts
 * down and calls due timers, and collect compacts the list and joins timers added meanwhile.
 * Callbacks may change the lists being walked, so isUpdating, the walk counters and the disposal
 * counter decide whether a change is made at once, marked or put aside.
 */
#include "Framework/Utils/TimerManager.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <string>

#include "Framework/Extension/UnityEngineDebugExtension.h"
#include "Framework/Utils/ApplicationUtil.h"
#include "engine/Time.h"
#include "lua/Callable.h"
#include "scriptlib/ScriptLib.h"

namespace tessary {

namespace {

// "<exception type>: <what()>" of the exception being handled; a script error's what()
// carries its traceback, so the warning shows where the script failed.
std::string CurrentErrorText()
{
    std::string type = "unknown exception";
    if (const std::type_info* t = abi::__cxa_current_exception_type())
    {
        int status = 0;
        char* raw = abi::__cxa_demangle(t->name(), nullptr, nullptr, &status);
        // The demangled name is a malloc buffer, so it is copied into the string before being
        // freed; when demangling fails the raw name is used and free gets null.
        type = status == 0 && raw ? raw : t->name();
        std::free(raw);
    }
    try
    {
        // The rethrow reaches the current exception by type; with none being handled it would
        // terminate the process, so this must run inside a catch block.
        throw;
    }
    catch (const std::exception& e)
    {
        return type + ": " + e.what();
    }
    catch (...)
    {
        return type;
    }
}

void WarnCurrentError()
{
    ++TimerManager::failedCallbacks;
    UnityEngineDebugExtension::LogWarning(CurrentErrorText());
}

} // namespace

void TimerManager::Timers::push(int32_t id, float delay, bool realTime, TimerCallback callback)
{
    ids.push_back(id);
    left.push_back(delay);
    flags.push_back(realTime ? kRealTime : 0);
    callbacks.push_back(std::move(callback));
}

void TimerManager::Timers::append(Timers& other)
{
    ids.insert(ids.end(), other.ids.begin(), other.ids.end());
    left.insert(left.end(), other.left.begin(), other.left.end());
    flags.insert(flags.end(), other.flags.begin(), other.flags.end());
    callbacks.insert(callbacks.end(), std::make_move_iterator(other.callbacks.begin()),
        std::make_move_iterator(other.callbacks.end()));
    other.clear();
}

void TimerManager::Timers::clear()
{
    ids.clear();
    left.clear();
    flags.clear();
    callbacks.clear();
}

ptrdiff_t TimerManager::Timers::find(int32_t id) const
{
    // The binary search needs ascending ids, so whatever changes the list must keep insertion
    // order.
    auto it = std::lower_bound(ids.begin(), ids.end(), id);
    return it != ids.end() && *it == id ? it - ids.begin() : -1;
}

size_t TimerManager::Timers::compact()
{
    size_t out = 0;
    const size_t n = size();
    for (size_t i = 0; i < n; ++i)
    {
        // Survivors slide down to index out: with ids 3, 4, 5 and 4 collected, 5 moves to index 1
        // and the result is 1. All four arrays move together, since one index describes one timer.
        if (flags[i] & kCollected)
            continue;
        if (out != i)
        {
            ids[out] = ids[i];
            left[out] = left[i];
            flags[out] = flags[i];
            callbacks[out] = std::move(callbacks[i]);
        }
        ++out;
    }
    ids.resize(out);
    left.resize(out);
    flags.resize(out);
    callbacks.resize(out);
    return n - out;
}

void TimerManager::onInit()
{
    // Without this baseline the first pass would take the whole time since start-up off the
    // real-time timers.
    lastFrameTime = engine::Time::realtimeSinceStartup();
}

int32_t TimerManager::AddTimer(float delay, TimerCallback callback, bool realTime)
{
    if (pooled > 0)
        --pooled;
    // During the timer walk a push into runningTimers could reallocate the callbacks while one of
    // them is executing. A timer added by a per-frame callback goes straight in, and with delay 0
    // it is called in the same pass.
    const int32_t id = nextId++;
    (isUpdating ? addedTimers : runningTimers).push(id, delay, realTime, std::move(callback));
    return id;
}

// Marking leaves the callback in place, so a timer may remove itself while running; returning a
// positive delay does not keep it, the next pass collects it.
void TimerManager::RemoveTimer(int32_t id)
{
    // Ids grow with every AddTimer and the joining timers come after the running ones.
    if (ptrdiff_t i = runningTimers.find(id); i >= 0)
        runningTimers.flags[size_t(i)] |= kRemove;
    else if (ptrdiff_t j = addedTimers.find(id); j >= 0)
        addedTimers.flags[size_t(j)] |= kRemove;
}

void TimerManager::AddUpdateCallback(Action action)
{
    updateActions.push_back({std::move(action)});
}

void TimerManager::RemoveUpdateCallback(const Action& action)
{
    removeFirst(updateActions, updateWalks, action);
}

void TimerManager::AddDestroyCallback(Action action)
{
    destroyActions.push_back({std::move(action)});
}

void TimerManager::RemoveDestroyCallback(const Action& action)
{
    removeFirst(destroyActions, destroyWalks, action);
}

size_t TimerManager::updateCallbackCount() const
{
    return size_t(std::count_if(updateActions.begin(), updateActions.end(),
        [](const Entry& e) { return !e.removed; }));
}

void TimerManager::removeFirst(std::vector<Entry>& list, int walkDepth, const Action& action)
{
    // Marked entries are passed over, so removing the same action twice in one walk marks two
    // entries.
    auto it = std::find_if(list.begin(), list.end(),
        [&](const Entry& e) { return !e.removed && lua::SameCallable(e.action, action); });
    if (it == list.end())
        return;
    // Erasing under a walk would shift the entries behind the walk's index.
    if (walkDepth > 0)
        it->removed = true;
    else
        list.erase(it);
}

void TimerManager::compact(std::vector<Entry>& list)
{
    std::erase_if(list, [](const Entry& e) { return e.removed; });
}

void TimerManager::Update()
{
    if (isUpdating) // a timer callback that drives the pass itself
        return;
    scriptlib::Update();
    runUpdateCallbacks();
    double now = engine::Time::realtimeSinceStartup();
    float realDelta = float(now - lastFrameTime);
    lastFrameTime = now;
    runTimers(realDelta, engine::Time::deltaTime());
    collect();
}

void TimerManager::runUpdateCallbacks()
{
    ++updateWalks;
    for (size_t i = 0; i < updateActions.size(); ++i) // the length is read again each step
    {
        if (updateActions[i].removed)
            continue;
        Action action = updateActions[i].action; // the list may grow and move during the call
        try
        {
            action();
        }
        catch (...)
        {
            WarnCurrentError();
        }
    }
    // A per-frame callback may drive a nested pass; compacting waits for the outermost walk, whose
    // index must stay valid.
    if (--updateWalks == 0)
        compact(updateActions);
}

void TimerManager::runTimers(float realDelta, float scaledDelta)
{
    Timers& t = runningTimers;
    isUpdating = true;
    for (size_t i = 0; i < t.size(); ++i) // a Dispose in a callback empties the list
    {
        const uint8_t f = t.flags[i];
        if (f & kRemove)
        {
            if (!(f & kCollected))
            {
                t.flags[i] = f | kCollected;
                ++collectedCount;
            }
            continue;
        }
        // A delay of 1 with frames of 0.25 becomes due in the fourth pass, when the rest reaches
        // 0.
        const float left = t.left[i] - ((f & kRealTime) ? realDelta : scaledDelta);
        t.left[i] = left;
        if (left > 0)
            continue;

        const unsigned disposalsBefore = disposals;
        float next = 0;
        bool failed = false;
        try
        {
            // Called where it is stored, without a copy. This works because AddTimer diverts to
            // addedTimers, RemoveTimer only sets a flag and Dispose moves the whole buffer aside.
            next = t.callbacks[i]();
        }
        catch (...)
        {
            WarnCurrentError();
            failed = true;
        }
        // After a disposal index i no longer exists in the arrays; new timers went to addedTimers,
        // so the loop then ends.
        if (disposals != disposalsBefore)
            continue; // this timer went with the disposal
        // The overshoot shortens the next delay: due at -0.1 with 0.5 returned leaves 0.4. A
        // larger overshoot is cut to 0, so the timer is due again next pass and no backlog builds
        // up.
        if (!failed && next > 0) // false for NaN too
            t.left[i] = std::max(next + t.left[i], 0.0f);
        else if (!(t.flags[i] & kCollected))
        {
            t.flags[i] |= kCollected;
            ++collectedCount;
        }
    }
    isUpdating = false;
    disposedCallbacks.clear();
}

void TimerManager::collect()
{
    if (collectedCount > 0)
    {
        pooled += runningTimers.compact();
        collectedCount = 0;
    }
    // A joining timer already marked by RemoveTimer brings its mark along and is collected,
    // uncalled, in the next pass.
    if (addedTimers.size() > 0)
        runningTimers.append(addedTimers);
}

void TimerManager::runDestroyCallbacks()
{
    if (destroyWalks > 0) // a destroy callback that disposes: the running walk covers it
        return;
    ++destroyWalks;
    for (size_t i = 0; i < destroyActions.size(); ++i)
    {
        if (destroyActions[i].removed)
            continue;
        Action action = destroyActions[i].action;
        try
        {
            action();
        }
        catch (...)
        {
            WarnCurrentError();
        }
    }
    --destroyWalks;
    // Emptying the list keeps the callbacks from running again: an OnDestroy after Dispose does
    // not repeat them.
    destroyActions.clear();
}

void TimerManager::Dispose()
{
    updateActions.clear();
    if (isUpdating)
    {
        // A timer callback is running: its std::function must outlive the call.
        disposedCallbacks.push_back(std::move(runningTimers.callbacks));
        runningTimers.callbacks.clear();
        ++disposals;
    }
    runningTimers.clear();
    addedTimers.clear();
    collectedCount = 0;
    pooled = 0;
    runDestroyCallbacks();
    nextId = 0;
}

void TimerManager::OnDestroy()
{
    if (ApplicationUtil::ApplicationDestroy)
        return;
    // Timers and per-frame callbacks stay as they are here; just the destroy list is run and
    // emptied.
    runDestroyCallbacks();
}

} // namespace tessary
