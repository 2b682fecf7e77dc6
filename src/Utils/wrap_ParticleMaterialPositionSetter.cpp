// Native.ParticleMaterialPositionSetter.
#include "Utils/ParticleMaterialPositionSetter.h"
#include "lua/Lua.h"

namespace {

// Scene files and AddComponent("ParticleMaterialPositionSetter") find the type from the start of the program.
[[maybe_unused]] const bool kParticleMaterialPositionSetterTypeRegistered = [] {
    tessary::ParticleMaterialPositionSetter::RegisterType();
    return true;
}();

} // namespace

LUA_BINDINGS(ParticleMaterialPositionSetter)
{
    using tessary::ParticleMaterialPositionSetter;
    lua::Class<ParticleMaterialPositionSetter, engine::Component>(L, "Native.ParticleMaterialPositionSetter")
        .Field("root", &ParticleMaterialPositionSetter::root);
}
