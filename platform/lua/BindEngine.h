#pragma once
// Helpers shared by the engine bindings and framework wrap files.
#include <string>

#include "lua/Lua.h"

namespace lua {

// A Lua value as the scripts' log calls print it: strings as they are, numbers as tostring
// does, booleans "True"/"False", nil "Null", objects through __tostring.
std::string LogText(lua_State* L, int idx);

// What SceneManager.GetActiveScene() gives the scripts.
struct EngineScene
{
    std::string name;
};

} // namespace lua
