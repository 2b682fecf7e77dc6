/*
 * Blurs the camera image in place by copying it to a temporary and drawing it back through the
 * material. Create hands the material to the pass, AddRenderPasses supplies the current target,
 * and Execute makes every decision about whether to blur. The strength and iteration count come
 * from the RadialBlur volume, whose type is registered here as well.
 */
#include "Rendering/RendererFeature/RadialBlur/RadialBlurRendererFeature.h"

#include <limits>

#include "Framework/Extension/UnityEngineDebugExtension.h"
#include "Rendering/RendererFeature/FeatureSettings.h"
#include "render/Shader.h"

namespace tessary {

using namespace engine;

namespace {
const int kMainTex = Shader::PropertyToID("_MainTex");
const int kTemp = Shader::PropertyToID("RadialBlurTemp");
const int kParam = Shader::PropertyToID("_Param");
} // namespace

const std::string RadialBlurRendererFeature::RadialBlurPass::RenderTag = "Radial Blur Effect";
int RadialBlurRendererFeature::RadialBlurPass::MainTexId() { return kMainTex; }
int RadialBlurRendererFeature::RadialBlurPass::TempTargetId() { return kTemp; }
int RadialBlurRendererFeature::RadialBlurPass::ParamId() { return kParam; }

void RadialBlur::RegisterType()
{
    VolumeComponentRegistry::Register({"RadialBlur", [] { return std::make_shared<RadialBlur>(); },
        [](const VolumeComponent& c) { return dynamic_cast<const RadialBlur*>(&c) != nullptr; }});
}

RadialBlurRendererFeature::RadialBlurPass::RadialBlurPass(std::shared_ptr<Material> mat)
    : _blurMat(std::move(mat))
{
    renderPassEvent = RenderPassEvent::BeforeRenderingPostProcessing;
    // Execute takes the temporary but has no matching release, so this flag must stay set.
    keepsTemporariesToFrameEnd = true; // "RadialBlurTemp" goes back with the frame's
}

void RadialBlurRendererFeature::RadialBlurPass::Execute(RenderContext& context, RenderingData& data)
{
    // This check comes first, so a lost material is reported even when post-processing or the
    // volume is off.
    if (!Alive(_blurMat))
    {
        UnityEngineDebugExtension::LogError("Radial Blur Material is null");
        return;
    }
    if (!data.cameraData.postProcessEnabled)
        return;
    // The component is cached across frames and looked up again only once it is no longer alive;
    // the lookup may still give nothing, hence the null test below.
    if (!Alive(_blurVolume))
        _blurVolume = VolumeManager::Get<RadialBlur>();
    if (!_blurVolume || !_blurVolume->on->value())
        return;
    const float offset = _blurVolume->blurOffset->value();
    const int iteration = _blurVolume->iteration->value();
    // Not above the smallest positive float (denormals included), or not a number: no blur.
    if (!(offset > std::numeric_limits<float>::denorm_min()) || iteration < 2)
        return;
    auto cmd = CommandBuffer::Get(RenderTag);
    const int w = data.cameraData.scaledWidth, h = data.cameraData.scaledHeight;
    // An offset of 0.05 with 8 iterations arrives in the shader as (0.05, 8, 0.5, 0.5). The value
    // is stored in the material itself, so everything sharing that material sees it.
    _blurMat->SetVector(kParam, Vector4{offset, float(iteration), 0.5f, 0.5f});
    const auto temp = RenderTargetIdentifier::Temporary(kTemp);
    cmd->SetGlobalTexture(kMainTex, _currentTarget);
    cmd->GetTemporaryRT(kTemp, w, h, 0, FilterMode::Bilinear, RenderTextureFormat::DefaultHDR);
    // A texture cannot reliably be read and written in one draw, so the image is copied out first
    // and pass 0 then writes the blurred result back over the original.
    cmd->Blit(_currentTarget, temp);
    cmd->Blit(temp, _currentTarget, _blurMat, 0);
    context.ExecuteCommandBuffer(*cmd);
    CommandBuffer::Release(cmd);
}

void RadialBlurRendererFeature::Create()
{
    // The pass keeps the material it is given here; assigning another `blurMaterial` to the
    // feature has no effect until the next Create.
    _blurPass = std::make_shared<RadialBlurPass>(blurMaterial);
}

void RadialBlurRendererFeature::AddRenderPasses(ScriptableRenderer& renderer, RenderingData&)
{
    if (!_blurPass)
        return;
    // The pass is queued whether or not the volume is on, because the checks, including the
    // missing-material log, sit in Execute.
    _blurPass->Setup(renderer.cameraColorTarget());
    renderer.EnqueuePass(_blurPass);
}

void RadialBlurRendererFeature::RegisterType()
{
    RendererFeatureRegistry::Register({"RadialBlurRendererFeature",
        [] { return std::make_shared<RadialBlurRendererFeature>(); },
        [](RendererFeature& f, const nlohmann::ordered_json& s) {
            ReadSetting(s, "RadialBlurRendererFeature", "blurMaterial",
                static_cast<RadialBlurRendererFeature&>(f).blurMaterial);
        }});
}

} // namespace tessary
