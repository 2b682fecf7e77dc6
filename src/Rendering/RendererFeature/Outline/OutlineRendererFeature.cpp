/*
 * Draws the chosen objects twice, first into an off-screen texture and then onto the camera target
 * with that texture bound for their shaders. Create fixes the tag, event and filters in the pass,
 * while AddRenderPasses refreshes the divisor and target per camera and decides whether the pass
 * runs at all. Configure, Execute and OnCameraCleanup then take, use and return the texture, in
 * that order.
 */
#include "Rendering/RendererFeature/Outline/OutlineRendererFeature.h"

#include "Rendering/RendererFeature/FeatureSettings.h"
#include "engine/SceneSettings.h"
#include "render/Shader.h"

namespace tessary {

using namespace engine;

void OutlineVolume::RegisterType()
{
    // The test is a dynamic_cast, so a class derived from OutlineVolume would match too.
    VolumeComponentRegistry::Register({"OutlineVolume", [] { return std::make_shared<OutlineVolume>(); },
        [](const VolumeComponent& c) { return dynamic_cast<const OutlineVolume*>(&c) != nullptr; }});
}

// Members initialise in the order the class declares them, not the order written here.
// `outlineHandle` reads `_outlineRTId`, so the id must stay declared before the handle.
OutlineRendererFeature::OutlinePass::OutlinePass(std::string profilerTag, int event,
    OutlineRendererFeature::RenderQueueType queueType, int layerMask, uint32_t renderingLayerMask)
    : renderQueueType(queueType),
      m_FilteringSettings(queueType == OutlineRendererFeature::RenderQueueType::Transparent
              ? RenderQueueRange::transparent()
              : RenderQueueRange::opaque(),
          layerMask, renderingLayerMask),
      m_ProfilerTag(std::move(profilerTag)), _ShaderTagIdColor("OutlineColor"), _ShaderTagIdBlurH("OutlineBlurH"),
      _edgeTexId(Shader::PropertyToID("_EdgeTex")), _outlineRTId(Shader::PropertyToID("_OutlineRT")),
      outlineHandle(std::make_shared<RTHandle>(RenderTargetIdentifier::Temporary(_outlineRTId)))
{
    renderPassEvent = event;
}

void OutlineRendererFeature::OutlinePass::Configure(CommandBuffer& cmd, const RenderTextureDescriptor& d)
{
    // The volume's divisor of 1 keeps the full camera size; 4 turns 1920x1080 into 480x270.
    cmd.GetTemporaryRT(_outlineRTId, ReducedSide(d.width, m_downsample), ReducedSide(d.height, m_downsample), 0,
        FilterMode::Bilinear, RenderTextureFormat::Default);
    m_took = true;
    // The clear to zero leaves texels that no object covers empty, so nothing from an earlier use
    // of the temporary shows up as an outline.
    ConfigureClear(true, {0, 0, 0, 0});
    ConfigureTarget(outlineHandle);
}

void OutlineRendererFeature::OutlinePass::Execute(RenderContext& context, RenderingData& data)
{
    SortingSettings sorting;
    sorting.camera = data.cameraData.camera;
    // The sorting has to agree with the queue range picked in the constructor, as both come from
    // the same `renderQueueType`.
    sorting.criteria = renderQueueType == OutlineRendererFeature::RenderQueueType::Transparent
        ? SortingCriteria::CommonTransparent
        : SortingCriteria::CommonOpaque;
    const DrawingSettings color(_ShaderTagIdColor, sorting);
    const DrawingSettings blurH(_ShaderTagIdBlurH, sorting);
    // Stands in when the camera has no culling results, so DrawRenderers gets a valid reference
    // either way; static keeps it alive between calls.
    static const CullingResults kNothing;
    const CullingResults& culled = data.cullResults ? *data.cullResults : kNothing;

    auto cmd = CommandBuffer::Get(m_ProfilerTag);
    cmd->BeginSample(m_ProfilerTag);
    // The buffer only records, whereas DrawRenderers goes to the context directly. Running it here
    // puts the opening marker ahead of the draws, and clearing it stops that marker from running
    // twice.
    context.ExecuteCommandBuffer(*cmd);
    cmd->Clear();
    context.DrawRenderers(culled, color, m_FilteringSettings, m_RenderStateBlock);
    // The target is switched away from the outline texture before the second draw, because shaders
    // may not reliably sample a texture that is still being rendered to.
    cmd->SetGlobalTexture(_edgeTexId, outlineHandle->nameID());
    cmd->SetRenderTarget(_source);
    context.ExecuteCommandBuffer(*cmd);
    // Not cleared: these two commands run again with the closing marker.
    context.DrawRenderers(culled, blurH, m_FilteringSettings, m_RenderStateBlock);
    cmd->EndSample(m_ProfilerTag);
    context.ExecuteCommandBuffer(*cmd);
    CommandBuffer::Release(cmd);
}

void OutlineRendererFeature::OutlinePass::OnCameraCleanup(CommandBuffer& cmd)
{
    // Only a temporary taken by Configure is given back. The clear and target are reset in any
    // case, so this frame's setup does not linger in the pass.
    if (m_took)
        cmd.ReleaseTemporaryRT(_outlineRTId);
    m_took = false;
    ConfigureClear(false, {0, 0, 0, 0});
    ConfigureTarget(RenderTargetIdentifier::CameraTarget());
}

void OutlineRendererFeature::Create()
{
    const auto& f = settings.filterSettings;
    // The settings are copied into a new pass, so changes to them show only after the next Create.
    outlinePass = std::make_shared<OutlinePass>(
        settings.passTag, settings.Event, f.RenderQueueType, f.LayerMask, f.RenderingLayerMask);
}

void OutlineRendererFeature::AddRenderPasses(ScriptableRenderer& renderer, RenderingData& data)
{
    // Returning before the enqueue also saves the temporary texture, as Configure is where it is
    // requested.
    if (!outlinePass || !data.cameraData.postProcessEnabled)
        return;
    auto volume = VolumeManager::Get<OutlineVolume>();
    if (!volume || !volume->on->value())
        return;
    // The volume's values are read per camera frame, so toggling `on` or changing the divisor
    // needs no new Create.
    outlinePass->set_downsample(volume->downSample->value());
    outlinePass->Setup(renderer.cameraColorTarget());
    renderer.EnqueuePass(outlinePass);
}

void OutlineRendererFeature::RegisterType()
{
    // Being constexpr, the pointer can be used inside the captureless lambda below.
    constexpr const char* kName = "OutlineRendererFeature";
    RendererFeatureRegistry::Register({kName, [] { return std::make_shared<OutlineRendererFeature>(); },
        [](RendererFeature& feature, const nlohmann::ordered_json& s) {
            auto& set = static_cast<OutlineRendererFeature&>(feature).settings;
            ReadSetting(s, kName, "passTag", set.passTag);
            ReadSetting(s, kName, "Event", set.Event);
            const auto* f = FindSetting(s, "filterSettings");
            if (!f)
                return;
            if (!f->is_object())
                BadSetting(kName, "filterSettings", "an object");
            if (const auto* q = FindSetting(*f, "RenderQueueType"))
            {
                // The queue may be authored by name or by enum number; names are case-sensitive,
                // so "opaque" raises.
                if (*q == "Opaque" || *q == 0)
                    set.filterSettings.RenderQueueType = RenderQueueType::Opaque;
                else if (*q == "Transparent" || *q == 1)
                    set.filterSettings.RenderQueueType = RenderQueueType::Transparent;
                else
                    BadSetting(kName, "RenderQueueType", "\"Opaque\" or \"Transparent\"");
            }
            ReadSetting(*f, kName, "LayerMask", set.filterSettings.LayerMask);
            ReadSetting(*f, kName, "RenderingLayerMask", set.filterSettings.RenderingLayerMask);
        }});
}

} // namespace tessary
