/*
 * Matches the platform name against two exact strings to choose a bridge, and finds the bridges
 * for a native message by scanning the engine's components. Neither path keeps a list of bridges:
 * one added by AddNativeBridge is picked up by the next SendNativeMessage through its type alone.
 */
#include "Framework/Platform/NativeBridge.h"

#include <vector>

#include "Framework/Platform/UnityAndroidBridge.h"
#include "Framework/Platform/UnityIOSBridge.h"
#include "engine/Application.h"
#include "engine/Engine.h"

namespace tessary {

std::shared_ptr<engine::Component> AddNativeBridge(engine::GameObject& target,
    const std::string& platform)
{
    if (platform == "Android")
        return target.AddComponent<UnityAndroidBridge>();
    if (platform == "IPhonePlayer")
        return target.AddComponent<UnityIOSBridge>();
    return nullptr;
}

std::shared_ptr<engine::Component> AddNativeBridge(engine::GameObject& target)
{
    return AddNativeBridge(target, engine::Application::platform());
}

size_t SendNativeMessage(const std::string& message)
{
    // Delivery may create components (the Lua host), so the receivers are taken first.
    std::vector<std::shared_ptr<engine::Component>> receivers;
    for (auto* c : engine::Engine::Current().allComponents())
        if (c->IsAlive() && (dynamic_cast<UnityAndroidBridge*>(c) || dynamic_cast<UnityIOSBridge*>(c)))
            receivers.push_back(std::static_pointer_cast<engine::Component>(c->shared_from_this()));
    for (auto& c : receivers)
    {
        // A script run by an earlier receiver may have destroyed this one. The shared pointer
        // keeps its memory valid, but not the component alive.
        if (!c->IsAlive())
            continue;
        // The scan let in two types, so whatever is not the Android bridge can be cast statically
        // to the iOS one.
        if (auto* android = dynamic_cast<UnityAndroidBridge*>(c.get()))
            android->OnNativeMessage(message);
        else
            static_cast<UnityIOSBridge*>(c.get())->OnNativeMessage(message);
    }
    return receivers.size();
}

} // namespace tessary
