// Native.UIBlurVolume (also the volume component type "UIBlurVolume"), with its parameter
// fields (parameter objects: a setter that acts replaces the object) and its properties.
// Ownership: a volume component made by a script belongs to the profile it is added to.
#include "Rendering/RendererFeature/UIBlur/UIBlurVolume.h"
#include "lua/Lua.h"

namespace {

// Runs during static initialisation, so linking this unit is enough to register the volume type.
// The constant exists only to trigger the call.
[[maybe_unused]] const bool kRegistered = [] {
    tessary::UIBlurVolume::RegisterType();
    return true;
}();

} // namespace

LUA_BINDINGS(UIBlurVolume)
{
    using tessary::UIBlurVolume;
    using Filter = UIBlurVolume::FilterModeEnumParameter;
    // Names that differ only in the case of their first letter reach different things: enable is
    // the parameter object itself, while Enable goes through the Enable and set_Enable accessors.
    // useBlackMask and filterMode have no such accessor pair, so scripts reach them through their
    // parameter objects.
    lua::Class<UIBlurVolume, engine::VolumeComponent>(L, "Native.UIBlurVolume")
        .Factory([] { return std::make_shared<UIBlurVolume>(); })
        .Field("enable", &UIBlurVolume::enable)
        .Field("isDirty", &UIBlurVolume::isDirty)
        .Field("blurOffset", &UIBlurVolume::blurOffset)
        .Field("blurDownSample", &UIBlurVolume::blurDownSample)
        .Field("blurTimes", &UIBlurVolume::blurTimes)
        .Field("iteratorTimes", &UIBlurVolume::iteratorTimes)
        .Field("useBlackMask", &UIBlurVolume::useBlackMask)
        .Field("maskColor", &UIBlurVolume::maskColor)
        .Field("filterMode", &UIBlurVolume::filterMode)
        .Property("Enable", &UIBlurVolume::Enable, &UIBlurVolume::set_Enable)
        .Property("IsDirty", &UIBlurVolume::IsDirty, &UIBlurVolume::set_IsDirty)
        .Property("MaskColor", &UIBlurVolume::MaskColor, &UIBlurVolume::set_MaskColor)
        .Property("BlurOffset", &UIBlurVolume::BlurOffset, &UIBlurVolume::set_BlurOffset)
        .Property("BlurTimes", &UIBlurVolume::BlurTimes, &UIBlurVolume::set_BlurTimes)
        .Property("IteratorTimes", &UIBlurVolume::IteratorTimes, &UIBlurVolume::set_IteratorTimes)
        .Property("BlurDownSample", &UIBlurVolume::BlurDownSample, &UIBlurVolume::set_BlurDownSample)
        .Method("IsActive", &UIBlurVolume::IsActive)
        .Method("IsTileCompatible", &UIBlurVolume::IsTileCompatible);
    // Bound as a class of its own so that a script can build a new parameter object and assign it
    // to filterMode.
    lua::Class<Filter, engine::FilterModeParameter>(L, "Native.UIBlurVolume.FilterModeEnumParameter")
        .Factory([](std::optional<engine::FilterMode> v, std::optional<bool> o) {
            // Both arguments are optional. With none the result is Point and false; with only a
            // filter mode given, that mode is used and the flag is still false.
            return std::make_shared<Filter>(v.value_or(engine::FilterMode::Point), o.value_or(false));
        });
}
