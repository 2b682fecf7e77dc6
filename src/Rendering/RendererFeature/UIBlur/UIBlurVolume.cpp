/*
 * Lets scripts change the blur settings and lists them by name for the volume system. The bool and
 * colour setters replace their parameter on every call, while the numeric ones keep the current
 * object when the value is the same or, for down-sampling, close enough.
 */
#include "Rendering/RendererFeature/UIBlur/UIBlurVolume.h"

#include <cmath>

namespace tessary {

void UIBlurVolume::set_Enable(bool v)
{
    enable = std::make_shared<BoolParameter>(v);
}

void UIBlurVolume::set_IsDirty(bool v)
{
    isDirty = std::make_shared<BoolParameter>(v);
}

void UIBlurVolume::set_MaskColor(engine::Color v)
{
    maskColor = std::make_shared<ColorParameter>(v);
}

void UIBlurVolume::set_BlurOffset(int v)
{
    if (v != blurOffset->value())
        blurOffset = std::make_shared<ClampedIntParameter>(v, 1, 8);
}

void UIBlurVolume::set_BlurTimes(int v)
{
    if (v != blurTimes->value())
        blurTimes = std::make_shared<ClampedIntParameter>(v, 0, 8);
}

void UIBlurVolume::set_IteratorTimes(int v)
{
    if (v != iteratorTimes->value())
        iteratorTimes = std::make_shared<ClampedIntParameter>(v, 0, 8);
}

// Differences up to about 0.01 are ignored: from 2.0, a call with 2.005 keeps the parameter and
// one with 2.5 replaces it.
void UIBlurVolume::set_BlurDownSample(float v)
{
    // A not-a-number value differs from everything, so it is stored (the features refuse it).
    if (!(std::fabs(v - blurDownSample->value()) <= 0.01f))
        blurDownSample = std::make_shared<ClampedFloatParameter>(v, 0.0f, 8.0f);
}

// The pointers are borrowed from the shared fields. A setter that replaces a parameter can free
// the old one, so fetch the list again after a change.
std::vector<std::pair<const char*, engine::VolumeParameterBase*>> UIBlurVolume::parameters()
{
    return {{"enable", enable.get()}, {"isDirty", isDirty.get()}, {"blurOffset", blurOffset.get()},
        {"blurDownSample", blurDownSample.get()}, {"blurTimes", blurTimes.get()},
        {"iteratorTimes", iteratorTimes.get()}, {"useBlackMask", useBlackMask.get()},
        {"maskColor", maskColor.get()}, {"filterMode", filterMode.get()}};
}

void UIBlurVolume::RegisterType()
{
    engine::VolumeComponentRegistry::Register({"UIBlurVolume",
        [] { return std::make_shared<UIBlurVolume>(); },
        [](const engine::VolumeComponent& c) { return dynamic_cast<const UIBlurVolume*>(&c) != nullptr; }});
}

} // namespace tessary
