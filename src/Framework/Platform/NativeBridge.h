#pragma once
// Choosing the bridge of the platform the player runs as, and delivering native messages.
#include <memory>
#include <string>

#include "engine/GameObject.h"

namespace tessary {

// Adds the bridge for `platform` to `target`: UnityAndroidBridge for "Android", UnityIOSBridge
// for "IPhonePlayer", nothing (null) for any other platform. Main thread only.
std::shared_ptr<engine::Component> AddNativeBridge(engine::GameObject& target,
    const std::string& platform);
// The same for the platform the engine runs as (engine::Application::platform()).
std::shared_ptr<engine::Component> AddNativeBridge(engine::GameObject& target);

// Delivers a message from the native side to the OnNativeMessage of every alive bridge
// component, in creation order, as the engine does for messages sent to the bridge's object.
// Returns how many received it. Main thread only.
size_t SendNativeMessage(const std::string& message);

} // namespace tessary
