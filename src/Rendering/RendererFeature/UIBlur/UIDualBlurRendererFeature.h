#pragma once
// Keeps a blurred copy of the camera image in textures of its own, computed down and up a
// chain of smaller textures while the volume's dirty flag is set, and draws the kept copy
// onto the camera colour target every camera frame.
//
// Scenes author it in a camera's renderer as type "UIDualBlurRendererFeature" with
// "renderPassEvent" and "blurMat" {"shader": "<name>"}. The feature owns its pass; the pass
// its material copy and its textures. Main thread only.
#include <array>
#include <memory>
#include <vector>

#include "Rendering/RendererFeature/UIBlur/KeptCommands.h"
#include "Rendering/RendererFeature/UIBlur/UIBlurSizes.h"
#include "Rendering/RendererFeature/UIBlur/UIBlurVolume.h"
#include "render/Material.h"
#include "render/RenderPass.h"

namespace tessary {

class UIDualBlurRendererFeature : public engine::RendererFeature
{
public:
    class UIDualBlurPass : public engine::RenderPass
    {
    public:
        UIDualBlurPass();
        ~UIDualBlurPass() override;

        std::shared_ptr<UIBlurVolume> _blurVolume;
        std::vector<std::shared_ptr<engine::RenderTexture>> _renderTextures;
        std::shared_ptr<engine::RenderTexture> _finalRenderTexture;
        int _lastTextureWidth = 0;
        int _lastTextureHeight = 0;
        int _lastBlurTimes = 0;
        float _lastBlurDownSample = 0;
        std::shared_ptr<engine::Material> blurMat;

        const std::shared_ptr<engine::RTHandle>& CameraTargetSource() const { return m_cameraTargetSource; }
        void set_CameraTargetSource(std::shared_ptr<engine::RTHandle> h) { m_cameraTargetSource = std::move(h); }

        void Configure(engine::CommandBuffer& cmd, const engine::RenderTextureDescriptor& d) override;
        void Execute(engine::RenderContext& context, engine::RenderingData& data) override;
        // Destroys the material copy and the textures.
        void Dispose();
        // The kept image was written since the last rebuild.
        bool finalWritten() const { return m_finalWritten; }

    private:
        void ResizeRenderTextureList(int tTextureWidth, int tTextureHeight,
            engine::FilterMode filterMode, int blurTimes, float downSample);
        void FreeTextures();
        void SyncTargetIds();

        std::shared_ptr<engine::RTHandle> m_cameraTargetSource;
        // Identifiers of the level textures and the kept image, made when those change.
        std::vector<engine::RenderTargetIdentifier> m_levelIds;
        engine::RenderTargetIdentifier m_finalId;
        bool m_active = false; // this camera frame's configure step found the effect on
        bool m_finalWritten = false;
        UIBlurSizes m_sizes;
        struct Recorded
        {
            TargetKey camera, final;
            std::array<TargetKey, 8> levels;
            const engine::Material* material = nullptr;
            int levelCount = 0, iterations = 0;
            bool dirty = false, mask = false, finalWritten = false;
            friend bool operator==(const Recorded&, const Recorded&) = default;
        };
        KeptCommands<Recorded> m_commands{"UIDualBlurPass"};
    };

    int renderPassEvent = engine::RenderPassEvent::BeforeRendering;
    std::shared_ptr<engine::Material> blurMat;
    std::shared_ptr<UIDualBlurPass> _uiBlurPass;

    static int OffsetXId();
    static int BlurSizeId();
    static int MaskColorId();

    void Create() override;
    void AddRenderPasses(engine::ScriptableRenderer& renderer, engine::RenderingData& data) override;
    void Dispose() override;

    // Registers the renderer feature type "UIDualBlurRendererFeature".
    static void RegisterType();
};

} // namespace tessary
