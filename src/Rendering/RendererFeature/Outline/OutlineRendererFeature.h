#pragma once
// Outlines around chosen objects, while the OutlineVolume is on and the camera has
// post-processing: the objects' "OutlineColor" passes draw into a cleared, down-sampled
// "_OutlineRT" (every side at least 1), published as the global texture "_EdgeTex"; then
// their "OutlineBlurH" passes draw onto the camera target.
//
// Scenes author it as type "OutlineRendererFeature" with "passTag", "Event" and
// "filterSettings" {"RenderQueueType": "Opaque" | "Transparent", "LayerMask",
// "RenderingLayerMask"}. The feature owns its pass. Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "Rendering/RendererFeature/Outline/OutlineVolume.h"
#include "render/Drawing.h"
#include "render/RenderPass.h"

namespace tessary {

class OutlineRendererFeature : public engine::RendererFeature
{
public:
    enum class RenderQueueType
    {
        Opaque = 0,
        Transparent = 1,
    };
    struct FilterSettings
    {
        OutlineRendererFeature::RenderQueueType RenderQueueType = OutlineRendererFeature::RenderQueueType::Opaque;
        int LayerMask = 0;
        uint32_t RenderingLayerMask = 0;
    };
    struct OutlineObjectsSettings
    {
        std::string passTag = "OutlineRendererFeature";
        int Event = engine::RenderPassEvent::AfterRenderingOpaques;
        FilterSettings filterSettings;
    };

    class OutlinePass;

    OutlineObjectsSettings settings;
    std::shared_ptr<OutlinePass> outlinePass;

    void Create() override;
    void AddRenderPasses(engine::ScriptableRenderer& renderer, engine::RenderingData& data) override;
    void Dispose() override { outlinePass.reset(); }

    static void RegisterType();
};

class OutlineRendererFeature::OutlinePass : public engine::RenderPass
{
public:
    OutlinePass(std::string profilerTag, int renderPassEvent, OutlineRendererFeature::RenderQueueType queueType,
        int layerMask, uint32_t renderingLayerMask);

    int downsample() const { return m_downsample; }
    void set_downsample(int d) { m_downsample = d; }
    OutlineRendererFeature::RenderQueueType renderQueueType;
    engine::FilteringSettings m_FilteringSettings;
    const std::string m_ProfilerTag;
    engine::RenderStateBlock m_RenderStateBlock;
    engine::RenderTargetIdentifier _source;
    const engine::ShaderTagId _ShaderTagIdColor;
    const engine::ShaderTagId _ShaderTagIdBlurH;
    const int _edgeTexId;
    const int _outlineRTId;
    const std::shared_ptr<engine::RTHandle> outlineHandle;

    void Setup(const engine::RenderTargetIdentifier& source) { _source = source; }

    void Configure(engine::CommandBuffer& cmd, const engine::RenderTextureDescriptor& d) override;
    void Execute(engine::RenderContext& context, engine::RenderingData& data) override;
    void OnCameraCleanup(engine::CommandBuffer& cmd) override;

private:
    int m_downsample = 1;
    bool m_took = false;
};

} // namespace tessary
