#pragma once
// The snapshot classes' state in the current engine: the updater in use, the shared global
// texture, the effect shader and the material cache, and the live snapshot components (so
// that a replaced shared texture can be swapped in those that show it). Main thread only.
#include <array>
#include <memory>
#include <vector>

#include "render/RenderTexture.h"

namespace engine {
class Material;
class Shader;
}

namespace tessary {

class UIEffectSnapshot;
class UIEffectSnapshotUpdater;

struct SnapshotState
{
    std::weak_ptr<UIEffectSnapshotUpdater> instance;
    engine::TextureRef globalRt;
    bool shaderLookedUp = false;
    std::shared_ptr<engine::Shader> effectShader;
    // By effect mode (5) x colour mode (4) x blur mode (4).
    std::array<std::shared_ptr<engine::Material>, 80> materials;
    std::vector<UIEffectSnapshot*> snapshots;

    static SnapshotState& Current();
};

} // namespace tessary
