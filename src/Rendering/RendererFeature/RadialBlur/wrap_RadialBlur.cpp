// Native.RadialBlur (the volume component type "RadialBlur") and
// Native.RadialBlurRendererFeature with its pass (the renderer feature type of that name).
// Ownership: a volume component made by a script belongs to the profile it is added to, a
// feature to the renderer asset it is added to.
#include "Rendering/RendererFeature/RadialBlur/RadialBlurRendererFeature.h"
#include "lua/Lua.h"

namespace {

[[maybe_unused]] const bool kRegistered = [] {
    tessary::RadialBlur::RegisterType();
    tessary::RadialBlurRendererFeature::RegisterType();
    return true;
}();

} // namespace

LUA_BINDINGS(RadialBlur)
{
    using tessary::RadialBlur;
    using tessary::RadialBlurRendererFeature;
    using Pass = RadialBlurRendererFeature::RadialBlurPass;
    lua::Class<RadialBlur, engine::VolumeComponent>(L, "Native.RadialBlur")
        .Factory([] { return std::make_shared<RadialBlur>(); })
        .Field("on", &RadialBlur::on)
        .Field("blurOffset", &RadialBlur::blurOffset)
        .Field("iteration", &RadialBlur::iteration)
        .Method("IsActive", &RadialBlur::IsActive)
        .Method("IsTileCompatible", &RadialBlur::IsTileCompatible);
    lua::Class<RadialBlurRendererFeature, engine::RendererFeature>(L, "Native.RadialBlurRendererFeature")
        .Factory([] { return std::make_shared<RadialBlurRendererFeature>(); })
        .Field("blurMaterial", &RadialBlurRendererFeature::blurMaterial)
        .Property("_blurPass", [](const RadialBlurRendererFeature& f) { return f._blurPass; });
    lua::Class<Pass, engine::RenderPass>(L, "Native.RadialBlurRendererFeature.RadialBlurPass")
        .Field("_blurMat", &Pass::_blurMat)
        .Field("_blurVolume", &Pass::_blurVolume)
        .Method("Setup", &Pass::Setup)
        .StaticProperty("RenderTag", [] { return Pass::RenderTag; })
        .StaticProperty("MainTexId", [] { return Pass::MainTexId(); })
        .StaticProperty("TempTargetId", [] { return Pass::TempTargetId(); })
        .StaticProperty("ParamId", [] { return Pass::ParamId(); });
}
