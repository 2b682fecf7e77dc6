/*
 * Connects script-supplied listeners to the engine's log and low-memory events, and decides when
 * the shutdown flag is raised. Each listener sits in a file-level slot that remembers the event
 * and token needed to unsubscribe it; filling a slot first empties it. Separately, the first
 * component to wake records itself in a weak pointer, which the quit and destruction handlers
 * consult before they raise the flag.
 */
#include "Framework/Utils/ApplicationUtil.h"

#include <utility>

#include "engine/Application.h"
#include "engine/Engine.h"

namespace tessary {

bool ApplicationUtil::ApplicationDestroy = false;
std::weak_ptr<ApplicationUtil> ApplicationUtil::instance;

namespace {

// One listener subscribed to one engine event. The event belongs to the engine that was
// current at subscription; once another engine is current the old subscription is left to
// die with its engine.
template <typename... Args>
struct Slot
{
    engine::Event<Args...>* event = nullptr;
    typename engine::Event<Args...>::Token token = 0;

    void Clear()
    {
        // HasCurrent has to be asked before Current, which reaches the current engine's event. The
        // stored pointer is only compared until it matches, because its engine may be gone.
        if (event && engine::Engine::HasCurrent() && Current() == event)
            event->Remove(token);
        event = nullptr;
        token = 0;
    }

    void Set(engine::Event<Args...>& e, std::function<void(Args...)> handler)
    {
        Clear();
        // An empty handler leaves the slot cleared.
        if (!handler)
            return;
        event = &e;
        token = e.Add(std::move(handler));
    }

    static engine::Event<Args...>* Current();
};

using LogSlot = Slot<const std::string&, const std::string&, engine::LogType>;
using MemorySlot = Slot<>;

template <>
engine::Event<const std::string&, const std::string&, engine::LogType>* LogSlot::Current()
{
    return &engine::Application::logMessageReceived();
}

template <>
engine::Event<>* MemorySlot::Current()
{
    return &engine::Application::lowMemory();
}

LogSlot lastLogCallback;
LogSlot logErrorCallback;
MemorySlot lowMemoryCallback;

} // namespace

void ApplicationUtil::AddApplicationLogCallback(LogCallback logCallback)
{
    lastLogCallback.Set(engine::Application::logMessageReceived(), std::move(logCallback));
}

void ApplicationUtil::RemoveApplicationLogCallback()
{
    lastLogCallback.Clear();
}

void ApplicationUtil::SetApplicationLogErrorCallback(LogCallback logCallback)
{
    // Left empty when no callback is given, so Set merely clears the slot. A filter wrapped around
    // an empty callback would throw on the first error line.
    LogCallback filter;
    if (logCallback)
        filter = [cb = std::move(logCallback)](const std::string& condition,
                     const std::string& stackTrace, engine::LogType type) {
            if (type == engine::LogType::Error || type == engine::LogType::Exception)
                cb(condition, stackTrace, type);
        };
    logErrorCallback.Set(engine::Application::logMessageReceived(), std::move(filter));
}

void ApplicationUtil::AddLowMemoryCallback(LowMemoryCallback memoryCallback)
{
    lowMemoryCallback.Set(engine::Application::lowMemory(), std::move(memoryCallback));
}

void ApplicationUtil::RemoveLowMemoryCallback()
{
    lowMemoryCallback.Clear();
}

void ApplicationUtil::Awake()
{
    // A later component returns without taking over; once the recorded one is dead, the next to
    // wake takes its place.
    if (engine::Alive(instance.lock()))
        return;
    instance = std::static_pointer_cast<ApplicationUtil>(shared_from_this());
    engine::Object::DontDestroyOnLoad(shared_from_this());
}

void ApplicationUtil::SetFlagWhenUnregistered()
{
    if (!engine::Alive(instance.lock()))
        ApplicationDestroy = true;
}

void ApplicationUtil::OnApplicationQuit()
{
    SetFlagWhenUnregistered();
}

void ApplicationUtil::OnDestroy()
{
    SetFlagWhenUnregistered();
}

} // namespace tessary
