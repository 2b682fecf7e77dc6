// Engine services for the scripts: Engine.Time, Screen, Application, Debug, SceneManager,
// Resources and the LogType numbering.
#include <cstdio>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "lua/BindEngine.h"

namespace lua {

// Turns any Lua value into log text without changing it on the stack. Strings, numbers, booleans
// and nil are handled directly; other types are asked for their __tostring first.
std::string LogText(lua_State* L, int idx)
{
    switch (lua_type(L, idx))
    {
    // An argument that was not given reads like nil, so a bare Log() writes "Null".
    case LUA_TNONE:
    case LUA_TNIL:
        return "Null";
    case LUA_TBOOLEAN:
        return lua_toboolean(L, idx) ? "True" : "False";
    case LUA_TSTRING:
    {
        // The length is passed along so that text with zero bytes inside is not cut short.
        size_t len = 0;
        const char* s = lua_tolstring(L, idx, &len);
        return std::string(s, len);
    }
    case LUA_TNUMBER:
    {
        // Formatted by hand because lua_tolstring would turn the number on the stack into a string
        // in place.
        char buf[64];
        std::snprintf(buf, sizeof buf, LUA_NUMBER_FMT, lua_tonumber(L, idx));
        return buf;
    }
    default:
        // Pushes one result only if the metamethod exists, hence the single pop inside the branch.
        // A result that has no text gives an empty string.
        if (luaL_callmeta(L, idx, "__tostring"))
        {
            std::string s = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
            lua_pop(L, 1);
            return s;
        }
        char buf[64];
        // Without a __tostring, the text is the type name and an address, much like Lua's own
        // tostring; the address tells two tables apart.
        std::snprintf(buf, sizeof buf, "%s: %p", luaL_typename(L, idx), lua_topointer(L, idx));
        return buf;
    }
}

} // namespace lua

namespace {

using namespace engine;

// Takes i as a zero-based position among the script's arguments and lets args.index turn it into a
// stack index.
std::string TextArg(const lua::Varargs& args, int i)
{
    return lua::LogText(args.state(), args.index(i));
}

} // namespace

LUA_BINDINGS(EngineServices)
{
    // Only timeScale, fixedDeltaTime and maximumDeltaTime have setters; the clocks and the frame
    // count are read-only for scripts.
    lua::Class<Time>(L, "Engine.Time")
        .StaticProperty("deltaTime", &Time::deltaTime)
        .StaticProperty("unscaledDeltaTime", &Time::unscaledDeltaTime)
        .StaticProperty("time", &Time::time)
        .StaticProperty("unscaledTime", &Time::unscaledTime)
        .StaticProperty("realtimeSinceStartup", &Time::realtimeSinceStartup)
        .StaticProperty("timeSinceLevelLoad", &Time::timeSinceLevelLoad)
        .StaticProperty("timeScale", &Time::timeScale, &Time::set_timeScale)
        .StaticProperty("fixedDeltaTime", &Time::fixedDeltaTime, &Time::set_fixedDeltaTime)
        .StaticProperty("maximumDeltaTime", &Time::maximumDeltaTime, &Time::set_maximumDeltaTime)
        .StaticProperty("frameCount", &Time::frameCount);

    // safeArea is bound without a setter; scripts change it through SetSafeArea.
    lua::Class<Screen>(L, "Engine.Screen")
        .StaticProperty("width", &Screen::width)
        .StaticProperty("height", &Screen::height)
        .StaticProperty("safeArea", &Screen::safeArea)
        .Static("SetSafeArea", &Screen::SetSafeArea)
        .StaticProperty("refreshRate", &Screen::refreshRate)
        .StaticProperty("dpi", &Screen::dpi);

    lua::Class<Application>(L, "Engine.Application")
        .StaticProperty("persistentDataPath", &Application::persistentDataPath)
        .StaticProperty("streamingAssetsPath", &Application::streamingAssetsPath)
        .StaticProperty("dataPath", &Application::dataPath)
        .StaticProperty("platform", &Application::platform)
        .StaticProperty("isMobilePlatform", &Application::isMobilePlatform)
        .StaticProperty("isFocused", &Application::isFocused)
        .Static("Quit", &Application::Quit);

    // Log, LogWarning and LogError use their first argument alone and ignore further ones.
    lua::Class<Debug>(L, "Engine.Debug")
        .Static("Log", [](lua::Varargs a) { Debug::Log(TextArg(a, 0)); })
        .Static("LogWarning", [](lua::Varargs a) { Debug::LogWarning(TextArg(a, 0)); })
        .Static("LogError", [](lua::Varargs a) { Debug::LogError(TextArg(a, 0)); })
        .Static("LogException", [](lua::Varargs a) {
            // The size test keeps a missing second argument empty; without it, LogText would turn
            // it into "Null".
            Debug::LogException(TextArg(a, 0), a.size() > 1 ? TextArg(a, 1) : std::string());
        });

    lua::Enum<LogType>(L, "Engine.LogType",
        {{"Error", LogType::Error}, {"Assert", LogType::Assert}, {"Warning", LogType::Warning},
            {"Log", LogType::Log}, {"Exception", LogType::Exception}});

    // A small value with just a name; GetActiveScene builds one from the active scene's name on
    // each call.
    lua::Class<lua::EngineScene>(L, "Engine.Scene").ReadOnlyField("name", &lua::EngineScene::name);
    lua::Class<SceneManager>(L, "Engine.SceneManager")
        .Static("LoadScene", &SceneManager::LoadScene)
        .Static("GetActiveScene", [] { return lua::EngineScene{SceneManager::activeSceneName()}; });

    lua::Class<Resources>(L, "Engine.Resources").Static("LoadText", &Resources::LoadText);
}
