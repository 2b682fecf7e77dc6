#pragma once
// Blurs the camera colour target in place every camera frame while the UI blur volume is
// on, bouncing it between two down-sampled temporaries ("_UIBlurTex", "_UIBlurTex2").
//
// Scenes author it in a camera's renderer as type "UIBlurRendererFeature" with
// "renderPassEvent" and "blurMat" {"shader": "<name>"}. The feature owns its pass, the pass
// its material copy. Main thread only.
#include <memory>

#include "Rendering/RendererFeature/UIBlur/KeptCommands.h"
#include "Rendering/RendererFeature/UIBlur/UIBlurSizes.h"
#include "Rendering/RendererFeature/UIBlur/UIBlurVolume.h"
#include "render/Material.h"
#include "render/RenderPass.h"

namespace tessary {

class UIBlurRendererFeature : public engine::RendererFeature
{
public:
    class UIBlurPass : public engine::RenderPass
    {
    public:
        UIBlurPass();
        ~UIBlurPass() override;

        std::shared_ptr<engine::Material> blurMat;
        std::shared_ptr<UIBlurVolume> _blurVolume;
        int textureWidth = 0;
        int textureHeight = 0;
        const int tempRTPropertyId;
        const int tempRTPropertyId2;
        const std::shared_ptr<engine::RTHandle> CameraTarget;

        const engine::RenderTargetIdentifier& source() const { return m_source; }
        void set_source(const engine::RenderTargetIdentifier& s) { m_source = s; }

        void Configure(engine::CommandBuffer& cmd, const engine::RenderTextureDescriptor& d) override;
        void Execute(engine::RenderContext& context, engine::RenderingData& data) override;
        void OnCameraCleanup(engine::CommandBuffer& cmd) override;
        // Destroys the material copy.
        void Dispose();

    private:
        engine::RenderTargetIdentifier m_source;
        bool m_took = false; // this camera frame got the temporaries
        UIBlurSizes m_sizes;
        struct Recorded
        {
            TargetKey source;
            const engine::Material* material = nullptr;
            int bounces = 0, iterations = 0;
            bool mask = false;
            friend bool operator==(const Recorded&, const Recorded&) = default;
        };
        KeptCommands<Recorded> m_commands{"UIBlurPass"};
    };

    int renderPassEvent = engine::RenderPassEvent::BeforeRendering;
    std::shared_ptr<engine::Material> blurMat;
    std::shared_ptr<UIBlurPass> uiBlurPass;

    static int OffsetXId();
    static int OffsetYId();
    static int MaskColorId();

    void Create() override;
    void AddRenderPasses(engine::ScriptableRenderer& renderer, engine::RenderingData& data) override;
    void Dispose() override;

    // Registers the renderer feature type "UIBlurRendererFeature".
    static void RegisterType();
};

} // namespace tessary
