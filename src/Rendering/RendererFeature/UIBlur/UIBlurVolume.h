#pragma once
// The settings both UI blur features read from the volume stack.
//
// Parameters are held by shared pointer. The script-facing properties never change a
// parameter in place: a setter that acts stores a new parameter of the same kind (value as
// given, unclamped; override flag off), so scripts and passes see the replacement.
// Scenes author it inside a Volume profile as type "UIBlurVolume". Main thread only.
#include <memory>

#include "engine/Math.h"
#include "render/Volume.h"

namespace tessary {

class UIBlurVolume : public engine::VolumeComponent
{
public:
    // A volume parameter holding a texture filter mode (default point, override off).
    class FilterModeEnumParameter : public engine::VolumeParameter<engine::FilterMode>
    {
    public:
        explicit FilterModeEnumParameter(
            engine::FilterMode value = engine::FilterMode::Point, bool overrideState = false)
            : VolumeParameter(value, overrideState)
        {
        }
    };

    using BoolParameter = engine::BoolParameter;
    using ClampedIntParameter = engine::ClampedIntParameter;
    using ClampedFloatParameter = engine::ClampedFloatParameter;
    using ColorParameter = engine::ColorParameter;

    std::shared_ptr<BoolParameter> enable = std::make_shared<BoolParameter>(false);
    std::shared_ptr<BoolParameter> isDirty = std::make_shared<BoolParameter>(false);
    std::shared_ptr<ClampedIntParameter> blurOffset = std::make_shared<ClampedIntParameter>(1, 1, 8);
    std::shared_ptr<ClampedFloatParameter> blurDownSample =
        std::make_shared<ClampedFloatParameter>(2.0f, 1.0f, 8.0f);
    std::shared_ptr<ClampedIntParameter> blurTimes = std::make_shared<ClampedIntParameter>(2, 0, 8);
    std::shared_ptr<ClampedIntParameter> iteratorTimes =
        std::make_shared<ClampedIntParameter>(2, 0, 8);
    std::shared_ptr<BoolParameter> useBlackMask = std::make_shared<BoolParameter>(true);
    std::shared_ptr<ColorParameter> maskColor =
        std::make_shared<ColorParameter>(engine::Color{0, 0, 0, 1});
    std::shared_ptr<FilterModeEnumParameter> filterMode = std::make_shared<FilterModeEnumParameter>();

    bool IsActive() const override { return enable->value(); }
    bool IsTileCompatible() const override { return false; }

    bool Enable() const { return enable->value(); }
    void set_Enable(bool v);
    bool IsDirty() const { return isDirty->value(); }
    void set_IsDirty(bool v);
    engine::Color MaskColor() const { return maskColor->value(); }
    void set_MaskColor(engine::Color v);
    int BlurOffset() const { return blurOffset->value(); }
    void set_BlurOffset(int v);
    int BlurTimes() const { return blurTimes->value(); }
    void set_BlurTimes(int v);
    int IteratorTimes() const { return iteratorTimes->value(); }
    void set_IteratorTimes(int v);
    float BlurDownSample() const { return blurDownSample->value(); }
    void set_BlurDownSample(float v);

    std::vector<std::pair<const char*, engine::VolumeParameterBase*>> parameters() override;

    // Registers the volume component type "UIBlurVolume" (the script face registers it too).
    static void RegisterType();
};

} // namespace tessary
