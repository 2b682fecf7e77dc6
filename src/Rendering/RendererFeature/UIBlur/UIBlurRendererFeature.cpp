/*
 * Blurs through one pass whose Configure, Execute and OnCameraCleanup must run in that order in a
 * camera frame. Configure takes two reduced textures and sets m_took, Execute draws through them
 * and writes back to the source, and cleanup returns them. A frame in which Configure declined
 * leaves m_took false, so it neither draws nor releases. The feature builds the pass in Create and
 * gives it the current camera target before each enqueue.
 */
#include "Rendering/RendererFeature/UIBlur/UIBlurRendererFeature.h"

#include <algorithm>
#include <stdexcept>

#include "render/Shader.h"

namespace tessary {

using namespace engine;

namespace {

const int kOffsetX = Shader::PropertyToID("_OffsetX");
const int kOffsetY = Shader::PropertyToID("_OffsetY");
const int kMaskColor = Shader::PropertyToID("_MaskColor");

} // namespace

int UIBlurRendererFeature::OffsetXId() { return kOffsetX; }
int UIBlurRendererFeature::OffsetYId() { return kOffsetY; }
int UIBlurRendererFeature::MaskColorId() { return kMaskColor; }

UIBlurRendererFeature::UIBlurPass::UIBlurPass()
    : tempRTPropertyId(Shader::PropertyToID("_UIBlurTex")),
      tempRTPropertyId2(Shader::PropertyToID("_UIBlurTex2")),
      CameraTarget(std::make_shared<RTHandle>(RenderTargetIdentifier::BuiltinCameraTarget()))
{
}

UIBlurRendererFeature::UIBlurPass::~UIBlurPass() = default;

void UIBlurRendererFeature::UIBlurPass::Dispose()
{
    // The recorded blits hold the material, so they are cleared before it is destroyed.
    m_commands.Drop();
    if (blurMat)
        Object::DestroyImmediate(blurMat);
    blurMat.reset();
    _blurVolume.reset();
}

void UIBlurRendererFeature::UIBlurPass::Configure(CommandBuffer& cmd, const RenderTextureDescriptor& d)
{
    // Reset first, so that the early returns below leave Execute and cleanup with nothing to do.
    m_took = false;
    if (!Alive(_blurVolume))
        _blurVolume = VolumeManager::Get<UIBlurVolume>();
    if (!_blurVolume || !_blurVolume->enable->value())
        return;
    const float ds = _blurVolume->blurDownSample->value();
    // Sides round up: 1081 at a down-sampling of 2 is 540.5 and gives 541. Both results go to
    // locals, so a refused height leaves the stored sizes untouched.
    int w = 0, h = 0;
    if (!UIBlurSizes::Usable(ds) || !UIBlurSizes::Reduce(d.width, ds, w) ||
        !UIBlurSizes::Reduce(d.height, ds, h))
    {
        m_sizes.Refuse("UIBlurPass", ds);
        return;
    }
    textureWidth = w;
    textureHeight = h;
    const FilterMode filter = _blurVolume->filterMode->value();
    cmd.GetTemporaryRT(tempRTPropertyId, w, h, 0, filter, RenderTextureFormat::DefaultHDR);
    cmd.GetTemporaryRT(tempRTPropertyId2, w, h, 0, filter, RenderTextureFormat::DefaultHDR);
    m_took = true;
}

void UIBlurRendererFeature::UIBlurPass::Execute(RenderContext& context, RenderingData& data)
{
    if (!m_took || !Alive(_blurVolume) || !_blurVolume->enable->value() ||
        data.cameraData.isSceneViewCamera || !Alive(blurMat))
    {
        m_commands.Drop(); // what the kept blits name is not held past a frame that skips them
        return;
    }
    const UIBlurVolume& v = *_blurVolume;
    // The offsets and the colour are set on the material each frame and stay out of the key below,
    // so changing them records nothing anew.
    blurMat->SetFloat(kOffsetX, float(v.blurOffset->value()));
    blurMat->SetFloat(kOffsetY, float(v.blurOffset->value()));
    blurMat->SetColor(kMaskColor, v.maskColor->value());
    // Used clamped: a stored 1000 would mean thousands of blits a frame.
    const int bounces = std::clamp(v.blurTimes->value(), 0, 8);
    const int iterations = std::clamp(v.iteratorTimes->value(), 0, 8);
    const bool mask = v.useBlackMask->value();
    // The blits name the temporaries by property id, so a new texture size or filter mode needs no
    // new recording either.
    CommandBuffer& cmd = m_commands.For({TargetKey(m_source), blurMat.get(), bounces, iterations, mask},
        [&](CommandBuffer& cmd) {
            const auto t1 = RenderTargetIdentifier::Temporary(tempRTPropertyId);
            const auto t2 = RenderTargetIdentifier::Temporary(tempRTPropertyId2);
            // Each iteration starts from the source as the previous one left it. A bounce goes t1
            // to t2 and back, so the result is in t1 for any count, including zero. With 2
            // iterations of 2 bounces this makes 2 * (2 + 4 + 1) = 14 blits, and the mask adds
            // one.
            for (int i = 0; i < iterations; ++i)
            {
                cmd.Blit(m_source, t1);
                cmd.Blit(m_source, t2);
                for (int b = 0; b < bounces; ++b)
                {
                    cmd.Blit(t1, t2, blurMat, 0);
                    cmd.Blit(t2, t1, blurMat, 1);
                }
                cmd.Blit(t1, m_source);
            }
            if (mask)
                cmd.Blit(m_source, m_source, blurMat, 2);
        });
    context.ExecuteCommandBuffer(cmd);
}

void UIBlurRendererFeature::UIBlurPass::OnCameraCleanup(CommandBuffer& cmd)
{
    // Exactly what this camera frame took, whatever happened to the volume since.
    if (!m_took)
        return;
    // Cleared before the release, so a repeated cleanup returns nothing twice.
    m_took = false;
    cmd.ReleaseTemporaryRT(tempRTPropertyId);
    cmd.ReleaseTemporaryRT(tempRTPropertyId2);
    ConfigureTarget(CameraTarget);
}

void UIBlurRendererFeature::Create()
{
    // A repeated Create must dispose the old pass here, since the pass destructor does not destroy
    // the material.
    if (uiBlurPass)
        uiBlurPass->Dispose();
    uiBlurPass = std::make_shared<UIBlurPass>();
    uiBlurPass->renderPassEvent = renderPassEvent;
    // The pass destroys its material in Dispose, so it gets a copy and the feature's own stays
    // usable for the next Create. Without a living blurMat the pass has none, and Execute skips.
    if (Alive(blurMat))
        uiBlurPass->blurMat = std::make_shared<Material>(blurMat);
}

void UIBlurRendererFeature::AddRenderPasses(ScriptableRenderer& renderer, RenderingData&)
{
    if (!uiBlurPass)
        return;
    // Set again for every enqueue; a different target changes the key and makes the pass record
    // its blits again.
    uiBlurPass->set_source(renderer.cameraColorTarget());
    renderer.EnqueuePass(uiBlurPass);
}

void UIBlurRendererFeature::Dispose()
{
    if (uiBlurPass)
        uiBlurPass->Dispose();
    uiBlurPass.reset();
}

void UIBlurRendererFeature::RegisterType()
{
    RendererFeatureRegistry::Register({"UIBlurRendererFeature",
        [] { return std::make_shared<UIBlurRendererFeature>(); },
        [](RendererFeature& f, const nlohmann::ordered_json& s) {
            auto& feature = static_cast<UIBlurRendererFeature&>(f);
            ReadBlurFeatureSettings(s, "UIBlurRendererFeature", feature.renderPassEvent, feature.blurMat);
        }});
}

} // namespace tessary
