#pragma once
// The radial blur's settings on the volume stack: `on`, `blurOffset` (0 to 0.1) and
// `iteration` (2 to 20). Scenes author it inside a Volume profile as type "RadialBlur".
// Main thread only.
#include <memory>

#include "render/Volume.h"

namespace tessary {

class RadialBlur : public engine::VolumeComponent
{
public:
    std::shared_ptr<engine::BoolParameter> on = std::make_shared<engine::BoolParameter>(false);
    std::shared_ptr<engine::ClampedFloatParameter> blurOffset =
        std::make_shared<engine::ClampedFloatParameter>(0.0f, 0.0f, 0.1f);
    std::shared_ptr<engine::ClampedIntParameter> iteration =
        std::make_shared<engine::ClampedIntParameter>(2, 2, 20);

    bool IsActive() const override { return on->value(); }
    bool IsTileCompatible() const override { return false; }
    std::vector<std::pair<const char*, engine::VolumeParameterBase*>> parameters() override
    {
        return {{"on", on.get()}, {"blurOffset", blurOffset.get()}, {"iteration", iteration.get()}};
    }

    static void RegisterType();
};

} // namespace tessary
