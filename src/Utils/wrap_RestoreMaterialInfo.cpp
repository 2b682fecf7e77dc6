// Native.RestoreMaterialInfo (no members the scripts reach).
#include "Utils/RestoreMaterialInfo.h"
#include "lua/Lua.h"

namespace {

// Scene files and AddComponent("RestoreMaterialInfo") find the type from the start of the program.
[[maybe_unused]] const bool kRestoreMaterialInfoTypeRegistered = [] {
    tessary::RestoreMaterialInfo::RegisterType();
    return true;
}();

} // namespace

LUA_BINDINGS(RestoreMaterialInfo)
{
    lua::Class<tessary::RestoreMaterialInfo, engine::Component>(L, "Native.RestoreMaterialInfo");
}
