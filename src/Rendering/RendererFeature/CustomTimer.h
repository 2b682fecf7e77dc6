#pragma once
// Publishes the shader clock "_CustomTimer" every camera frame: the time since the scene
// loaded wrapped at 300 seconds, or `customTime` while `useCustomTime` is set (both
// class-wide, set by scripts).
//
// Scenes author it in a camera's renderer as type "CustomTimer" with "renderPassEvent".
// The feature owns its pass. Main thread only.
#include <memory>

#include "render/RenderPass.h"

namespace tessary {

class CustomTimer : public engine::RendererFeature
{
public:
    class TimerPass : public engine::RenderPass
    {
    public:
        void Execute(engine::RenderContext& context, engine::RenderingData& data) override;
    };

    int renderPassEvent = engine::RenderPassEvent::BeforeRendering;
    std::shared_ptr<TimerPass> timerPass;

    static bool useCustomTime;
    static float customTime;

    // The value the pass publishes now.
    static float Clock();

    void Create() override;
    void AddRenderPasses(engine::ScriptableRenderer& renderer, engine::RenderingData& data) override;
    void Dispose() override { timerPass.reset(); }

    static void RegisterType();
};

} // namespace tessary
