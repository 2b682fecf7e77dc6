#pragma once
// Blurs the camera image radially before post-processing through an authored material
// (pass 0 reads "_Param"), while the RadialBlur volume is on.
//
// A missing material is logged in every camera frame. The pass's temporary
// "RadialBlurTemp" goes back when the camera frame ends. Scenes author it as type
// "RadialBlurRendererFeature" with "blurMaterial" {"shader": "<name>"}. The feature owns its
// pass; the material belongs to the settings (the pass writes "_Param" into it).
// Main thread only.
#include <memory>
#include <string>

#include "Rendering/RendererFeature/RadialBlur/RadialBlur.h"
#include "render/Material.h"
#include "render/RenderPass.h"

namespace tessary {

class RadialBlurRendererFeature : public engine::RendererFeature
{
public:
    class RadialBlurPass : public engine::RenderPass
    {
    public:
        explicit RadialBlurPass(std::shared_ptr<engine::Material> mat);

        std::shared_ptr<engine::Material> _blurMat;
        std::shared_ptr<RadialBlur> _blurVolume;
        const engine::RenderTargetIdentifier& currentTarget() const { return _currentTarget; }
        void Setup(const engine::RenderTargetIdentifier& currentTarget) { _currentTarget = currentTarget; }

        static const std::string RenderTag;
        static int MainTexId();
        static int TempTargetId();
        static int ParamId();

        void Execute(engine::RenderContext& context, engine::RenderingData& data) override;

    private:
        engine::RenderTargetIdentifier _currentTarget;
    };

    std::shared_ptr<engine::Material> blurMaterial;
    std::shared_ptr<RadialBlurPass> _blurPass;

    void Create() override;
    void AddRenderPasses(engine::ScriptableRenderer& renderer, engine::RenderingData& data) override;
    void Dispose() override { _blurPass.reset(); }

    static void RegisterType();
};

} // namespace tessary
