/*
 * Gives an image a stencil-tested material when it sits inside masks, and registers the component
 * type by borrowing the settings reader that the plain image registered.
 */
#include "Framework/UI/HoleImage.h"

#include "engine/ClassRegistry.h"
#include "ui/StencilMask.h"
#include "ui/UITypes.h"

namespace tessary {

using namespace engine;

std::shared_ptr<Material> HoleImage::GetModifiedMaterial(const std::shared_ptr<Material>& base)
{
    const int d = stencilDepth();
    if (d >= 1 && !m_IsMaskingGraphic && d < 31)
    {
        // At depth 3, bits is (1 << 3) - 1 = 7. The d < 31 limit above keeps this shift within a
        // positive int.
        const int bits = (1 << d) - 1;
        auto m = StencilMaterialCache::Add(base, bits, StencilOp::Keep, CompareFunction::NotEqual, ColorWriteAll, bits, 0);
        holdMaskMaterial(m);
        return m_MaskMaterial;
    }
    return base;
}

void HoleImage::RegisterType()
{
    // The image's reader, under another name.
    if (!ClassRegistry::Find("Image"))
        RegisterUITypes();
    auto image = ClassRegistry::Find("Image");
    ComponentType type;
    type.name = "HoleImage";
    type.baseName = "Image";
    type.create = [] { return std::make_shared<HoleImage>(); };
    if (image)
    {
        type.applySettings = image->applySettings;
        type.settingKeys = image->settingKeys;
    }
    ClassRegistry::Register(std::move(type));
}

} // namespace tessary
