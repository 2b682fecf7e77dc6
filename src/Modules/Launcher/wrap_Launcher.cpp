// Native.Launcher for the scripts: a LuaBehaviour with nothing of its own.
#include "Modules/Launcher/Launcher.h"
#include "lua/Lua.h"

LUA_BINDINGS(Launcher)
{
    lua::Class<tessary::Launcher, tessary::LuaBehaviour>(L, "Native.Launcher");
}
