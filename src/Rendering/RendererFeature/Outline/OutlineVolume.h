#pragma once
// The outline's settings on the volume stack: `on` and `downSample` (1 to 16). Scenes
// author it inside a Volume profile as type "OutlineVolume". Main thread only.
#include <memory>

#include "render/Volume.h"

namespace tessary {

class OutlineVolume : public engine::VolumeComponent
{
public:
    std::shared_ptr<engine::BoolParameter> on = std::make_shared<engine::BoolParameter>(false);
    std::shared_ptr<engine::ClampedIntParameter> downSample =
        std::make_shared<engine::ClampedIntParameter>(1, 1, 16);

    bool IsActive() const override { return on->value(); }
    bool IsTileCompatible() const override { return false; }
    std::vector<std::pair<const char*, engine::VolumeParameterBase*>> parameters() override
    {
        return {{"on", on.get()}, {"downSample", downSample.get()}};
    }

    static void RegisterType();
};

} // namespace tessary
