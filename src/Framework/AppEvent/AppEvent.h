#pragma once
// Forwards the application's focus changes and deep-link activations to the application-event
// script ("Framework/AppEvent/AppEvent.lua" unless SetLuaNetPath names another).
//
// A component singleton that the scripts start: idle (no script, no subscription) until they
// call Init, which makes the script's instance table, caches its optional "OnApplicationFocus"
// (table, focused) and "OnDeepLinkActivated" (table, link), and subscribes to the engine's
// deep-link event. Every Init adds one subscription and each Dispose removes one, so Init
// twice means every link is logged and forwarded twice. Each delivered link is logged as
// "OnDeepLinkActivated <link>" (an information line), also while no script is loaded.
//
// ClearLuaFunction drops the script but keeps the subscription; Dispose (also from
// SingletonManager::ClearSingletons) drops both; `luaNetPath` stays. Script errors pass to
// the engine, which logs them. Main thread only.
#include <string>
#include <vector>

#include "Framework/Singleton/MonoSingleton.h"
#include "engine/Event.h"
#include "lua/Lua.h"

namespace tessary {

class AppEvent : public MonoSingleton<AppEvent>
{
public:
    using FocusCall = std::function<void(const lua::Table&, bool)>;
    using DeepLinkCall = std::function<void(const lua::Table&, const std::string&)>;

    lua::Table scriptEnv;

    void SetLuaNetPath(const std::string& path) { luaNetPath = path; }
    const std::string& LuaNetPath() const { return luaNetPath; }

    // Throws when the script is missing, fails, or returns no table (nothing is subscribed).
    void Init() override;
    void ClearLuaFunction();
    void Dispose() override;

    // The engine's focus-change handler.
    void OnApplicationFocus(bool focused) override;
    // The deep-link handler, subscribed by Init.
    void OnDeepLinkActivated(const std::string& link);

    size_t deepLinkSubscriptionCount() const { return deepLinkSubscriptions.size(); }

private:
    FocusCall luaApplicationFocus;
    DeepLinkCall luaDeepLinkActivated;
    std::string luaNetPath = "Framework/AppEvent/AppEvent.lua";
    std::vector<engine::Event<const std::string&>::Token> deepLinkSubscriptions;
};

} // namespace tessary
