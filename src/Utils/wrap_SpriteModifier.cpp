// Native.SpriteModifier.
#include "Utils/SpriteModifier.h"
#include "lua/Lua.h"

namespace {

// Scene files and AddComponent("SpriteModifier") find the type from the start of the program.
[[maybe_unused]] const bool kSpriteModifierTypeRegistered = [] {
    tessary::SpriteModifier::RegisterType();
    return true;
}();

} // namespace

LUA_BINDINGS(SpriteModifier)
{
    using tessary::SpriteModifier;
    lua::Class<SpriteModifier, engine::Component>(L, "Native.SpriteModifier")
        .Field("extraColor1", &SpriteModifier::extraColor1)
        .Field("extraColor2", &SpriteModifier::extraColor2)
        .Field("hasDither", &SpriteModifier::hasDither)
        .Field("ditherScale", &SpriteModifier::ditherScale)
        .Field("ditherOffset", &SpriteModifier::ditherOffset);
}
