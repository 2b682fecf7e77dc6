#pragma once
// Writes two extra colours and the dither values into its renderer's per-renderer property
// overrides when it wakes: the renderer's current overrides are read into one block shared
// by every SpriteModifier, the colours set under their property names, then "_DitherScale" and
// "_DitherOffset" with `hasDither`, or only "_DitherOffset" = 0 without (an earlier
// "_DitherScale" override stays), and the block written back. Its object carries a renderer
// (a required companion of any renderer type, so it must be there first).
//
// Scenes author it as type "SpriteModifier" with "extraColor1", "extraColor2" {r, g, b, a},
// "hasDither", "ditherScale" and "ditherOffset". Main thread only.
#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/Math.h"

namespace engine {
class MaterialPropertyBlock;
class Renderer;
} // namespace engine

namespace tessary {

class SpriteModifier : public engine::Component
{
public:
    SpriteModifier() { SetFrameHandlers(0); }

    engine::Color extraColor1{1, 1, 1, 1};
    engine::Color extraColor2{1, 1, 1, 1};
    bool hasDither = false;
    float ditherScale = 550;
    float ditherOffset = 10;

    void RequiredComponents(std::vector<engine::RequiredComponent>& out) const override;
    void Awake() override;

    std::shared_ptr<engine::Component> Clone() const override
    {
        return std::shared_ptr<SpriteModifier>(new SpriteModifier(*this));
    }
    static void RegisterType();

protected:
    SpriteModifier(const SpriteModifier& o);

private:
    void blockChanged();

    std::string extraColorName1 = "_ExtraColor1";
    std::string extraColorName2 = "_ExtraColor2";
    static std::unique_ptr<engine::MaterialPropertyBlock> _block; // made on first use
    std::weak_ptr<engine::Renderer> _renderer;                     // read by nothing
};

} // namespace tessary
