/*
 * Registers the renderer under its scene type name, with no settings reader because it has no
 * settings.
 */
#include "particles/ParticleSystemRenderer.h"

#include "engine/ClassRegistry.h"

namespace engine {

void ParticleSystemRenderer::RegisterType()
{
    ComponentType type;
    type.name = "ParticleSystemRenderer";
    type.create = [] { return std::make_shared<ParticleSystemRenderer>(); };
    ClassRegistry::Register(std::move(type));
}

} // namespace engine
