#pragma once
// Copies the camera colour target into a down-sampled temporary "_GrabTex" and publishes it
// as the global texture of that name for what draws later in the same camera frame.
//
// `downSample` is copied into the pass at the create step, so a change applies after the
// next one. A divisor below 1 counts as 1 and every side is at least 1.
// Scenes author it as type "Grab" with "downSample" and "renderPassEvent". The feature owns
// its pass. Main thread only.
#include <memory>

#include "render/RenderPass.h"

namespace tessary {

class Grab : public engine::RendererFeature
{
public:
    class GrabPass : public engine::RenderPass
    {
    public:
        GrabPass();
        int downSample() const { return m_downSample; }
        void set_downSample(int v) { m_downSample = v; }
        int tempRTPropertyId = 0;
        const std::shared_ptr<engine::RTHandle> tempRT;
        const std::shared_ptr<engine::RTHandle>& source() const { return m_source; }
        void set_source(std::shared_ptr<engine::RTHandle> s) { m_source = std::move(s); }

        void Configure(engine::CommandBuffer& cmd, const engine::RenderTextureDescriptor& d) override;
        void Execute(engine::RenderContext& context, engine::RenderingData& data) override;
        void OnCameraCleanup(engine::CommandBuffer& cmd) override;

    private:
        int m_downSample = 2;
        std::shared_ptr<engine::RTHandle> m_source;
        bool m_took = false;
    };

    int downSample = 2;
    int renderPassEvent = engine::RenderPassEvent::BeforeRendering;
    std::shared_ptr<GrabPass> grabPass;

    void Create() override;
    void AddRenderPasses(engine::ScriptableRenderer& renderer, engine::RenderingData& data) override;
    void Dispose() override { grabPass.reset(); }

    static void RegisterType();
};

// Listed by renderer assets without effect.
class DepthCopy : public engine::RendererFeature
{
public:
    void Create() override {}
    void AddRenderPasses(engine::ScriptableRenderer&, engine::RenderingData&) override {}
    static void RegisterType();
};

class DepthOnly : public engine::RendererFeature
{
public:
    void Create() override {}
    void AddRenderPasses(engine::ScriptableRenderer&, engine::RenderingData&) override {}
    static void RegisterType();
};

} // namespace tessary
