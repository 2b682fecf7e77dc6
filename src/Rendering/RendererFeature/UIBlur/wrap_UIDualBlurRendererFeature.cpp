// Native.UIDualBlurRendererFeature and its pass Native.UIDualBlurRendererFeature.UIDualBlurPass
// (also the renderer feature type "UIDualBlurRendererFeature" of camera scene settings).
// Ownership: a feature made by a script belongs to the renderer asset it is added to; the
// feature owns its pass, the pass its textures.
#include "Rendering/RendererFeature/UIBlur/UIDualBlurRendererFeature.h"
#include "lua/Lua.h"

namespace {

[[maybe_unused]] const bool kRegistered = [] {
    tessary::UIDualBlurRendererFeature::RegisterType();
    return true;
}();

} // namespace

LUA_BINDINGS(UIDualBlurRendererFeature)
{
    using tessary::UIDualBlurRendererFeature;
    using Pass = UIDualBlurRendererFeature::UIDualBlurPass;
    lua::Class<UIDualBlurRendererFeature, engine::RendererFeature>(L, "Native.UIDualBlurRendererFeature")
        .Factory([] { return std::make_shared<UIDualBlurRendererFeature>(); })
        .Field("renderPassEvent", &UIDualBlurRendererFeature::renderPassEvent)
        .Field("blurMat", &UIDualBlurRendererFeature::blurMat)
        .Property("_uiBlurPass", [](const UIDualBlurRendererFeature& f) { return f._uiBlurPass; });
    lua::Class<Pass, engine::RenderPass>(L, "Native.UIDualBlurRendererFeature.UIDualBlurPass")
        .Property("_blurVolume", [](const Pass& p) { return p._blurVolume; })
        .Property("_renderTextures", [](const Pass& p) { return p._renderTextures; })
        .Property("_finalRenderTexture", [](const Pass& p) { return p._finalRenderTexture; })
        .Property("_lastTextureWidth", [](const Pass& p) { return p._lastTextureWidth; })
        .Property("_lastTextureHeight", [](const Pass& p) { return p._lastTextureHeight; })
        .Property("_lastBlurTimes", [](const Pass& p) { return p._lastBlurTimes; })
        .Property("_lastBlurDownSample", [](const Pass& p) { return p._lastBlurDownSample; })
        .Field("blurMat", &Pass::blurMat)
        .Property("CameraTargetSource", &Pass::CameraTargetSource, &Pass::set_CameraTargetSource);
}
