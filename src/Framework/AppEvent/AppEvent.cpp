#include "Framework/AppEvent/AppEvent.h"

#include <memory>
#include <stdexcept>

#include "ScriptHost/XLuaManager.h"
#include "engine/Application.h"
#include "engine/Log.h"

namespace tessary {

namespace {

template <class F>
F Lookup(const lua::Table& t, const char* name)
{
    lua::Ref v = t.get<lua::Ref>(name);
    return v.type() == LUA_TFUNCTION ? v.as<F>() : F{};
}

} // namespace

void AppEvent::Init()
{
    // The previous table and its functions go first, so a failed reload keeps none of them.
    ClearLuaFunction();
    scriptEnv = XLuaManager::Instance()->LoadScript(this, luaNetPath, nullptr, nullptr);
    if (scriptEnv.isNil())
        throw std::runtime_error("AppEvent: the script '" + luaNetPath + "' returned no table");
    luaApplicationFocus = Lookup<FocusCall>(scriptEnv, "OnApplicationFocus");
    luaDeepLinkActivated = Lookup<DeepLinkCall>(scriptEnv, "OnDeepLinkActivated");

    // The engine's event outlives scene objects: hold the forwarder weakly.
    std::weak_ptr<engine::Object> self = weak_from_this();
    deepLinkSubscriptions.push_back(
        engine::Application::deepLinkActivated().Add([self](const std::string& link) {
            if (auto alive = self.lock())
                static_cast<AppEvent&>(*alive).OnDeepLinkActivated(link);
        }));
}

void AppEvent::ClearLuaFunction()
{
    luaApplicationFocus = nullptr;
    luaDeepLinkActivated = nullptr;
    scriptEnv = lua::Table();
}

void AppEvent::Dispose()
{
    if (!deepLinkSubscriptions.empty())
    {
        // The engine that took the subscription may be gone (a registry that outlives it).
        if (engine::Engine::HasCurrent())
            engine::Application::deepLinkActivated().Remove(deepLinkSubscriptions.back());
        deepLinkSubscriptions.pop_back();
    }
    ClearLuaFunction();
}

void AppEvent::OnApplicationFocus(bool focused)
{
    if (luaApplicationFocus)
        luaApplicationFocus(scriptEnv, focused);
}

void AppEvent::OnDeepLinkActivated(const std::string& link)
{
    engine::Debug::Log("OnDeepLinkActivated " + link);
    if (luaDeepLinkActivated)
        luaDeepLinkActivated(scriptEnv, link);
}

} // namespace tessary
