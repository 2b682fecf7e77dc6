#pragma once
// The renderer that draws a particle system's particles with its materials; every particle
// system brings one (a required companion). Headless, it holds the materials and the
// per-renderer overrides of the Renderer base.
//
// Scenes author it as type "ParticleSystemRenderer" (no settings of its own).
// Main thread only.
#include "render/Renderer.h"

namespace engine {

class ParticleSystemRenderer : public Renderer
{
public:
    ParticleSystemRenderer() { SetFrameHandlers(0); }

    std::shared_ptr<Component> Clone() const override
    {
        return std::shared_ptr<ParticleSystemRenderer>(new ParticleSystemRenderer(*this));
    }
    static void RegisterType();

protected:
    ParticleSystemRenderer(const ParticleSystemRenderer& o) = default;
};

} // namespace engine
