#pragma once
// The framework's window on the configuration the scripts hold, the screen's unsafe insets,
// and the scene scale shared by the safe-area components.
//
// A plain singleton. Its constructor (the first Instance()) reads the global script table
// "NativeConfigManager" from the Lua host (creating the host when it does not exist yet) and
// that table's function "GetScriptConfigKV", called as (table, configName, key, default).
// The entry script therefore defines the table before anything asks for the facade: when it
// is missing then, every query answers its default for the rest of the run. The debug switch
// "debug_control"/"is_change_safe_arena" is read once, there.
//
// Dispose (also from SingletonManager::ClearSingletons) drops the table and the function:
// the queries answer their defaults from then on; the switch and the scene scale stay.
// Errors raised by the script function pass to the caller of the query (lua::Error).
// Main thread only.
#include <string>

#include "Framework/Singleton/Singleton.h"
#include "engine/Math.h"
#include "lua/Lua.h"

namespace tessary {

class NativeConfigManager : public Singleton<NativeConfigManager>
{
public:
    NativeConfigManager();

    // The script's answer as a Lua truth value; `defaultValue` without a script function.
    bool GetScriptConfigKVBool(const std::string& configName, const std::string& key,
        bool defaultValue);
    // The script's answer (a string, or a number as Lua writes it); `defaultValue` without a
    // script function and for any other answer, nil included.
    std::string GetScriptConfigKVString(const std::string& configName, const std::string& key,
        const std::string& defaultValue);

    // Screen pixels per canvas unit of the reference layout; 0 until set.
    float SceneScaleY() const { return sceneScaleY; }
    void set_SceneScaleY(float value) { sceneScaleY = value; }
    // Sets the scale only while it is 0. True when it was already set (nothing changed).
    bool SetSceneScaleY(float newSceneScaleY);

    // The screen's unsafe insets in pixels: x the bottom one, y the top one; (80, 80) while
    // the debug switch is on.
    engine::Vector2 GetSafeHeightInfo() const;

    void Dispose() override;

    bool safeAreaSwitch() const { return isSafeAreaOpen; }

private:
    bool isSafeAreaOpen = false;
    lua::Table nativeConfigManager;
    // Both forms are the same script function; empty handles when there is none.
    lua::Function getScriptConfigKVBool;
    lua::Function getScriptConfigKVString;
    float sceneScaleY = 0;
};

} // namespace tessary
