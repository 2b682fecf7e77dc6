// Native.TrailRendererScaler (no members the scripts reach).
#include "Utils/TrailRendererScaler.h"
#include "lua/Lua.h"

namespace {

// Scene files and AddComponent("TrailRendererScaler") find the type from the start of the program.
[[maybe_unused]] const bool kTrailRendererScalerTypeRegistered = [] {
    tessary::TrailRendererScaler::RegisterType();
    return true;
}();

} // namespace

LUA_BINDINGS(TrailRendererScaler)
{
    lua::Class<tessary::TrailRendererScaler, engine::Component>(L, "Native.TrailRendererScaler");
}
