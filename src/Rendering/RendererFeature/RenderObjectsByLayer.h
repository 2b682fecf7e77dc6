#pragma once
// Draws the objects of chosen layers in a pass of its own, with optional overrides of the
// material, the depth state and the stencil state.
//
// With `downSample` 2 or more the objects are drawn into a half-float layer texture of
// 1/`downSample` size (every side at least 1), which first receives the camera image
// through "Tessary/BlitTransparentBG" and is then composited back through
// "Tessary/TintBlit"; below 2 they are drawn straight onto the camera target. The choice is
// made per camera frame. Each pass has its own layer texture, "_layerRT<n>" with a number
// unique in the process. A blit shader that cannot be found is logged once by the create
// step, and blits through it become plain copies.
//
// Scenes author it as type "RenderObjectsByLayer" with "passTag", "downSample", "Event",
// "filterSettings" {"RenderQueueType": "Opaque" | "Transparent", "LayerMask",
// "RenderingLayerMask", "PassNames": [...]}, "overrideMaterial" {"shader": name},
// "overrideMaterialPassIndex", "depthSetting" {"overrideDepthState", "depthCompareFunction",
// "enableWrite"} and "stencilSettings" {"overrideStencilState", "stencilReference",
// "stencilCompareFunction", "passOperation", "failOperation", "zFailOperation"} (comparison
// functions and stencil operations by number). The feature owns its pass, the pass its two
// blit materials; the override material belongs to the settings. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/Drawing.h"
#include "render/Material.h"
#include "render/RenderPass.h"

namespace tessary {

enum class RenderQueueType
{
    Opaque = 0,
    Transparent = 1,
};

class RenderObjectsPass : public engine::RenderPass
{
public:
    RenderObjectsPass(std::string profilerTag, int renderPassEvent, const std::vector<std::string>* shaderTags,
        RenderQueueType renderQueueType, int layerMask, uint32_t renderingLayer);
    ~RenderObjectsPass() override;

    RenderQueueType renderQueueType;
    engine::FilteringSettings m_FilteringSettings;
    const std::string m_ProfilerTag;
    std::vector<engine::ShaderTagId> m_ShaderTagIdList;
    int layerRTId = 0;
    std::shared_ptr<engine::RTHandle> layerRTHandle;
    engine::RenderTargetIdentifier source;
    engine::RenderStateBlock m_RenderStateBlock;

    const std::shared_ptr<engine::Material>& blitMaterial() const { return m_blitMaterial; }
    void set_blitMaterial(std::shared_ptr<engine::Material> m) { m_blitMaterial = std::move(m); }
    const std::shared_ptr<engine::Material>& blitTransparentBGMaterial() const { return m_blitBGMaterial; }
    void set_blitTransparentBGMaterial(std::shared_ptr<engine::Material> m) { m_blitBGMaterial = std::move(m); }
    const std::shared_ptr<engine::Material>& overrideMaterial() const { return m_overrideMaterial; }
    void set_overrideMaterial(std::shared_ptr<engine::Material> m) { m_overrideMaterial = std::move(m); }
    int overrideMaterialPassIndex() const { return m_overrideMaterialPassIndex; }
    void set_overrideMaterialPassIndex(int i) { m_overrideMaterialPassIndex = i; }
    int downsample() const { return m_downsample; }
    void set_downsample(int d) { m_downsample = d; }

    // Spelled as the scripts know it.
    void SetDetphState(bool writeEnabled, engine::CompareFunction function);
    void SetStencilState(int reference, engine::CompareFunction compareFunction, engine::StencilOp passOp,
        engine::StencilOp failOp, engine::StencilOp zFailOp);
    void Setup(const engine::RenderTargetIdentifier& s) { source = s; }

    void Configure(engine::CommandBuffer& cmd, const engine::RenderTextureDescriptor& d) override;
    void Execute(engine::RenderContext& context, engine::RenderingData& data) override;
    void OnCameraCleanup(engine::CommandBuffer& cmd) override;

    // The descriptor of the layer texture last taken.
    const engine::RenderTextureDescriptor& layerDescriptor() const { return m_layerDescriptor; }

private:
    std::shared_ptr<engine::Material> m_blitMaterial, m_blitBGMaterial, m_overrideMaterial;
    engine::RenderTextureDescriptor m_layerDescriptor;
    int m_overrideMaterialPassIndex = 0;
    int m_downsample = 1;
    bool m_took = false; // the layer texture of this camera frame
};

class RenderObjectsByLayer : public engine::RendererFeature
{
public:
    struct FilterSettings
    {
        tessary::RenderQueueType RenderQueueType = tessary::RenderQueueType::Opaque;
        int LayerMask = 0;
        uint32_t RenderingLayerMask = 1;
        std::vector<std::string> PassNames;
    };
    struct DepthSetting
    {
        bool overrideDepthState = false;
        engine::CompareFunction depthCompareFunction = engine::CompareFunction::LessEqual;
        bool enableWrite = true;
    };
    struct StencilStateData
    {
        bool overrideStencilState = false;
        int stencilReference = 0;
        engine::CompareFunction stencilCompareFunction = engine::CompareFunction::Disabled;
        engine::StencilOp passOperation = engine::StencilOp::Keep;
        engine::StencilOp failOperation = engine::StencilOp::Keep;
        engine::StencilOp zFailOperation = engine::StencilOp::Keep;
    };
    struct RenderObjectsSettings
    {
        std::string passTag = "RenderObjectsByLayerFeature";
        int downSample = 1;
        int Event = engine::RenderPassEvent::AfterRenderingOpaques;
        FilterSettings filterSettings;
        std::shared_ptr<engine::Material> overrideMaterial;
        int overrideMaterialPassIndex = 0;
        DepthSetting depthSetting;
        StencilStateData stencilSettings;
    };

    static const std::string BlitShaderPath;   // "Tessary/TintBlit"
    static const std::string BlitBGShaderPath; // "Tessary/BlitTransparentBG"

    RenderObjectsSettings settings;
    std::shared_ptr<RenderObjectsPass> renderObjectsPass;

    void Create() override;
    void AddRenderPasses(engine::ScriptableRenderer& renderer, engine::RenderingData& data) override;
    void Dispose() override;

    static void RegisterType();
};

} // namespace tessary
