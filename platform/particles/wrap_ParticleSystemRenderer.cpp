// Engine.ParticleSystemRenderer: a particle system's renderer (see Engine.Renderer).
#include "lua/Lua.h"
#include "particles/ParticleSystemRenderer.h"

namespace {

[[maybe_unused]] const bool kParticleSystemRendererTypeRegistered = [] {
    engine::ParticleSystemRenderer::RegisterType();
    return true;
}();

} // namespace

LUA_BINDINGS(ParticleSystemRenderer)
{
    // No members are bound here; scripts work with it through what its declared base,
    // Engine.Renderer, offers.
    lua::Class<engine::ParticleSystemRenderer, engine::Renderer>(L, "Engine.ParticleSystemRenderer");
}
