/*
 * Copies the camera colour into a smaller texture that later draws can sample by name. For each
 * camera frame AddRenderPasses hands over the source, Configure takes the temporary, Execute fills
 * and publishes it, and OnCameraCleanup gives it back. `m_took` links these steps, so nothing is
 * copied or released unless a temporary was taken. Two further feature types are registered here
 * that add no passes.
 */
#include "Rendering/RendererFeature/Grab.h"

#include "Rendering/RendererFeature/FeatureSettings.h"
#include "render/Shader.h"

namespace tessary {

using namespace engine;

namespace {
const int kGrabTex = Shader::PropertyToID("_GrabTex");
}

Grab::GrabPass::GrabPass()
    : tempRT(std::make_shared<RTHandle>(RenderTargetIdentifier::Temporary(kGrabTex)))
{
}

void Grab::GrabPass::Configure(CommandBuffer& cmd, const RenderTextureDescriptor& d)
{
    tempRTPropertyId = kGrabTex;
    // With a divisor of 2, a 1920x1080 camera gives 960x540; a side of 1 stays 1 instead of
    // becoming 0. The 0 after the sizes asks for no depth buffer, as only colour is copied.
    cmd.GetTemporaryRT(tempRTPropertyId, ReducedSide(d.width, m_downSample),
        ReducedSide(d.height, m_downSample), 0, FilterMode::Bilinear, RenderTextureFormat::DefaultHDR);
    m_took = true;
    ConfigureTarget(tempRT);
}

void Grab::GrabPass::Execute(RenderContext& context, RenderingData&)
{
    if (!m_took)
        return;
    auto cmd = CommandBuffer::Get("Grab");
    // Without a source handle the copy falls back to the camera target.
    cmd->Blit(m_source ? m_source->nameID() : RenderTargetIdentifier::CameraTarget(), tempRT->nameID());
    cmd->SetGlobalTexture(kGrabTex, tempRT->nameID());
    context.ExecuteCommandBuffer(*cmd);
    cmd->Clear();
    CommandBuffer::Release(cmd);
}

void Grab::GrabPass::OnCameraCleanup(CommandBuffer& cmd)
{
    if (!m_took)
        return;
    // Resetting the flag makes a second cleanup without a new Configure do nothing.
    m_took = false;
    cmd.ReleaseTemporaryRT(kGrabTex);
    ConfigureTarget(RenderTargetIdentifier::CameraTarget());
}

void Grab::Create()
{
    grabPass = std::make_shared<GrabPass>();
    grabPass->renderPassEvent = renderPassEvent;
    grabPass->set_downSample(downSample);
}

void Grab::AddRenderPasses(ScriptableRenderer& renderer, RenderingData&)
{
    if (!grabPass)
        return;
    // The handle is fetched again for each camera, since the pass outlives the frame and renderers
    // may have different targets.
    grabPass->set_source(renderer.cameraColorTargetHandle());
    renderer.EnqueuePass(grabPass);
}

void Grab::RegisterType()
{
    RendererFeatureRegistry::Register({"Grab", [] { return std::make_shared<Grab>(); },
        [](RendererFeature& f, const nlohmann::ordered_json& s) {
            auto& g = static_cast<Grab&>(f);
            ReadSetting(s, "Grab", "downSample", g.downSample);
            ReadSetting(s, "Grab", "renderPassEvent", g.renderPassEvent);
        }});
}

void DepthCopy::RegisterType()
{
    // The empty reader accepts whatever settings are authored, so a renderer listing this type
    // still loads.
    RendererFeatureRegistry::Register({"DepthCopy", [] { return std::make_shared<DepthCopy>(); },
        [](RendererFeature&, const nlohmann::ordered_json&) {}});
}

void DepthOnly::RegisterType()
{
    RendererFeatureRegistry::Register({"DepthOnly", [] { return std::make_shared<DepthOnly>(); },
        [](RendererFeature&, const nlohmann::ordered_json&) {}});
}

} // namespace tessary
