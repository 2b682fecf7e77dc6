#pragma once
// An image that cuts a hole in masked content: inside stencil masks it draws only where the
// masks do not cover (the maskable graphic's stencil test with the comparison not-equal:
// reference and read mask 2^depth - 1, write mask 0, keep, all colours). Outside any mask
// it renders as a plain image. Scenes author it as "HoleImage" with the image's settings.
// Main thread only.
#include "ui/Image.h"

namespace tessary {

class HoleImage : public engine::Image
{
public:
    std::shared_ptr<engine::Material> GetModifiedMaterial(const std::shared_ptr<engine::Material>& base) override;

    std::shared_ptr<engine::Component> Clone() const override
    {
        return std::shared_ptr<HoleImage>(new HoleImage(*this));
    }
    HoleImage() = default;
    static void RegisterType();

protected:
    HoleImage(const HoleImage&) = default;
};

} // namespace tessary
