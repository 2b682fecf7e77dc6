/*
 * Merges colour and dither overrides into a renderer's property block, once, from Awake. All
 * instances work through one static block, so each use must fill it from its own renderer first
 * and leave it empty afterwards.
 */
#include "Utils/SpriteModifier.h"

#include "render/MaterialPropertyBlock.h"
#include "render/Renderer.h"

namespace tessary {

std::unique_ptr<engine::MaterialPropertyBlock> SpriteModifier::_block;

// _renderer is left out of the copy; blockChanged looks the renderer up itself.
SpriteModifier::SpriteModifier(const SpriteModifier& o)
    : Component(o), extraColor1(o.extraColor1), extraColor2(o.extraColor2), hasDither(o.hasDither),
      ditherScale(o.ditherScale), ditherOffset(o.ditherOffset), extraColorName1(o.extraColorName1),
      extraColorName2(o.extraColorName2)
{
    SetFrameHandlers(0);
}

void SpriteModifier::RequiredComponents(std::vector<engine::RequiredComponent>& out) const
{
    Component::RequiredComponents(out);
    RequirePresent<engine::Renderer>(out, "Renderer");
}

void SpriteModifier::Awake() { blockChanged(); }

void SpriteModifier::blockChanged()
{
    auto renderer = GetComponent<engine::Renderer>();
    if (!renderer)
        return;
    if (!_block)
        _block = std::make_unique<engine::MaterialPropertyBlock>();
    // Reading before setting keeps overrides made elsewhere in the block that is written back.
    // Without it, the block would hold just the values set here.
    renderer->GetPropertyBlock(*_block);
    _block->SetColor(extraColorName1, extraColor1);
    _block->SetColor(extraColorName2, extraColor2);
    if (hasDither)
    {
        _block->SetFloat("_DitherScale", ditherScale);
        _block->SetFloat("_DitherOffset", ditherOffset);
    }
    else
        _block->SetFloat("_DitherOffset", 0);
    renderer->SetPropertyBlock(*_block);
    _block->Clear(); // holds nothing (textures) between uses
}

} // namespace tessary
