// Native.UIBlurRendererFeature and its pass Native.UIBlurRendererFeature.UIBlurPass (also
// the renderer feature type "UIBlurRendererFeature" of camera scene settings).
// Ownership: a feature made by a script belongs to the renderer asset it is added to; the
// feature owns its pass.
#include "Rendering/RendererFeature/UIBlur/UIBlurRendererFeature.h"
#include "lua/Lua.h"

namespace {

[[maybe_unused]] const bool kRegistered = [] {
    tessary::UIBlurRendererFeature::RegisterType();
    return true;
}();

} // namespace

LUA_BINDINGS(UIBlurRendererFeature)
{
    using tessary::UIBlurRendererFeature;
    using Pass = UIBlurRendererFeature::UIBlurPass;
    lua::Class<UIBlurRendererFeature, engine::RendererFeature>(L, "Native.UIBlurRendererFeature")
        .Factory([] { return std::make_shared<UIBlurRendererFeature>(); })
        .Field("renderPassEvent", &UIBlurRendererFeature::renderPassEvent)
        .Field("blurMat", &UIBlurRendererFeature::blurMat)
        .Property("uiBlurPass", [](const UIBlurRendererFeature& f) { return f.uiBlurPass; });
    lua::Class<Pass, engine::RenderPass>(L, "Native.UIBlurRendererFeature.UIBlurPass")
        .Field("blurMat", &Pass::blurMat)
        .Field("_blurVolume", &Pass::_blurVolume)
        .Field("textureWidth", &Pass::textureWidth)
        .Field("textureHeight", &Pass::textureHeight)
        .Property("tempRTPropertyId", [](const Pass& p) { return p.tempRTPropertyId; })
        .Property("tempRTPropertyId2", [](const Pass& p) { return p.tempRTPropertyId2; })
        .Property("CameraTarget", [](const Pass& p) { return p.CameraTarget; })
        .Property("source", &Pass::source, &Pass::set_source);
}
