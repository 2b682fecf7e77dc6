/*
 * Answers configuration queries by calling one Lua function whose handles the constructor fetches
 * once, and falls back to the caller's default when there is none. It also works out the screen
 * insets and holds a scene scale that the first non-zero value fixes for SetSceneScaleY.
 */
#include "Framework/Utils/NativeConfigManager.h"

#include "ScriptHost/XLuaManager.h"
#include "engine/Screen.h"

namespace tessary {

NativeConfigManager::NativeConfigManager()
{
    lua::Ref table;
    XLuaManager::Instance()->GetGlobal(std::string("NativeConfigManager"), table);
    // Leaves the handles empty, which the queries test for.
    if (table.type() != LUA_TTABLE)
        return;
    nativeConfigManager = table.as<lua::Table>();
    lua::Ref fn = nativeConfigManager.get<lua::Ref>("GetScriptConfigKV");
    if (fn.type() == LUA_TFUNCTION)
    {
        getScriptConfigKVBool = fn.as<lua::Function>();
        getScriptConfigKVString = fn.as<lua::Function>();
    }
    // Needs the handles set above, as it goes through the normal query.
    isSafeAreaOpen = GetScriptConfigKVBool("debug_control", "is_change_safe_arena", false);
}

bool NativeConfigManager::GetScriptConfigKVBool(const std::string& configName,
    const std::string& key, bool defaultValue)
{
    if (getScriptConfigKVBool.isNil())
        return defaultValue;
    lua::Ref answer =
        getScriptConfigKVBool.call<lua::Ref>(nativeConfigManager, configName, key, defaultValue);
    if (answer.type() == LUA_TBOOLEAN)
        return answer.as<bool>();
    // Lua truth: 0 and the empty string count as true. Nil gives false, not defaultValue.
    return !answer.isNil();
}

std::string NativeConfigManager::GetScriptConfigKVString(const std::string& configName,
    const std::string& key, const std::string& defaultValue)
{
    if (getScriptConfigKVString.isNil())
        return defaultValue;
    lua::Ref answer = getScriptConfigKVString.call<lua::Ref>(nativeConfigManager, configName,
        key, defaultValue);
    int type = answer.type();
    if (type == LUA_TSTRING || type == LUA_TNUMBER)
        return answer.toString();
    return defaultValue;
}

bool NativeConfigManager::SetSceneScaleY(float newSceneScaleY)
{
    bool wasSet = sceneScaleY != 0;
    if (!wasSet)
        sceneScaleY = newSceneScaleY;
    return wasSet;
}

engine::Vector2 NativeConfigManager::GetSafeHeightInfo() const
{
    if (isSafeAreaOpen)
        return {80, 80};
    engine::Rect safe = engine::Screen::safeArea();
    // With height 2000 and a safe area at y 60 of height 1850, the result is (60, 90).
    return {safe.y, float(engine::Screen::height()) - (safe.y + safe.height)};
}

void NativeConfigManager::Dispose()
{
    nativeConfigManager = {};
    getScriptConfigKVBool = {};
    getScriptConfigKVString = {};
}

} // namespace tessary
