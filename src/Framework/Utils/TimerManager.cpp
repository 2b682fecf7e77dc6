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
        type = status == 0 && raw ? raw : t->name();
        std::free(raw);
    }
    try
    {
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

void TimerManager::TimerNode::Reset()
{
    callback = nullptr;
    updateTime = 0;
    realTime = false;
    isRemove = false;
    collected = false;
}

void TimerManager::onInit()
{
    lastFrameTime = engine::Time::realtimeSinceStartup();
}

int32_t TimerManager::AddTimer(float delay, TimerCallback callback, bool realTime)
{
    NodePtr node;
    if (!idleTimerNodes.empty())
    {
        node = std::move(idleTimerNodes.back());
        idleTimerNodes.pop_back();
    }
    else
    {
        node = std::make_shared<TimerNode>();
    }
    node->callback = std::move(callback);
    node->id = nextId++;
    node->updateTime = delay;
    node->realTime = realTime;
    (isUpdating ? dirtyAddNodes : runningTimerNodes).push_back(node);
    timerNodeDic.insert_or_assign(node->id, node);
    return node->id;
}

void TimerManager::RemoveTimer(int32_t id)
{
    if (auto it = timerNodeDic.find(id); it != timerNodeDic.end())
        it->second->isRemove = true;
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
    if (--updateWalks == 0)
        compact(updateActions);
}

void TimerManager::runTimers(float realDelta, float scaledDelta)
{
    auto collectNode = [this](const NodePtr& node) {
        if (node->collected)
            return;
        node->collected = true;
        waitRemoveNodes.push_back(node);
    };

    isUpdating = true;
    for (size_t i = 0; i < runningTimerNodes.size(); ++i)
    {
        TimerNode& node = *runningTimerNodes[i];
        if (node.isRemove)
        {
            collectNode(runningTimerNodes[i]);
            continue;
        }
        node.updateTime -= node.realTime ? realDelta : scaledDelta;
        if (node.updateTime > 0)
            continue;

        // The callback may Dispose, which drops the lists' hold on the node.
        NodePtr keep = runningTimerNodes[i];
        float next = 0;
        try
        {
            next = keep->callback();
        }
        catch (...)
        {
            WarnCurrentError();
            collectNode(keep);
            continue;
        }
        if (next > 0) // false for NaN too
            keep->updateTime = std::max(next + keep->updateTime, 0.0f);
        else
            collectNode(keep);
    }
    isUpdating = false;
}

void TimerManager::collect()
{
    for (auto& node : dirtyAddNodes)
        runningTimerNodes.push_back(std::move(node));
    dirtyAddNodes.clear();
    if (waitRemoveNodes.empty())
        return;

    // One sweep instead of a search per node, so mass removals stay linear.
    std::erase_if(runningTimerNodes, [](const NodePtr& n) { return n->collected; });
    for (auto& node : waitRemoveNodes)
    {
        // After a Dispose within the pass, the id may already name a new timer.
        if (auto it = timerNodeDic.find(node->id); it != timerNodeDic.end() && it->second == node)
            timerNodeDic.erase(it);
        node->Reset();
        idleTimerNodes.push_back(std::move(node));
    }
    waitRemoveNodes.clear();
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
    destroyActions.clear();
}

void TimerManager::Dispose()
{
    timerNodeDic.clear();
    updateActions.clear();
    runningTimerNodes.clear();
    idleTimerNodes.clear();
    waitRemoveNodes.clear();
    dirtyAddNodes.clear();
    runDestroyCallbacks();
    nextId = 0;
}

void TimerManager::OnDestroy()
{
    if (ApplicationUtil::ApplicationDestroy)
        return;
    runDestroyCallbacks();
}

} // namespace tessary
