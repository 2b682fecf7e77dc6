/*
 * Feeds shaders one global float per camera frame: Create builds the pass, AddRenderPasses queues
 * it, and Execute records the result of Clock into a pooled command buffer and runs it. The
 * override is held in static variables, so it reaches every instance at once.
 */
#include "Rendering/RendererFeature/CustomTimer.h"

#include <cmath>

#include "Rendering/RendererFeature/FeatureSettings.h"
#include "engine/Time.h"
#include "render/Shader.h"

namespace tessary {

using namespace engine;

bool CustomTimer::useCustomTime = false;
float CustomTimer::customTime = 0.0f;

namespace {
const int kCustomTimer = Shader::PropertyToID("_CustomTimer");
}

float CustomTimer::Clock()
{
    // Custom time goes out as it is, unwrapped; only the level time is folded, so 725.5 seconds
    // gives 125.5.
    if (useCustomTime)
        return customTime;
    // The remainder in double: a float of the elapsed time loses the fraction first.
    return float(std::fmod(Time::timeSinceLevelLoad(), 300.0));
}

void CustomTimer::TimerPass::Execute(RenderContext& context, RenderingData&)
{
    auto cmd = CommandBuffer::Get("CustomTimer");
    cmd->SetGlobalFloat(kCustomTimer, Clock());
    context.ExecuteCommandBuffer(*cmd);
    cmd->Clear();
    CommandBuffer::Release(cmd);
}

void CustomTimer::Create()
{
    timerPass = std::make_shared<TimerPass>();
    // The event is copied here, so a later change of the feature's field waits for the next
    // Create.
    timerPass->renderPassEvent = renderPassEvent;
}

void CustomTimer::AddRenderPasses(ScriptableRenderer& renderer, RenderingData&)
{
    if (timerPass)
        renderer.EnqueuePass(timerPass);
}

void CustomTimer::RegisterType()
{
    RendererFeatureRegistry::Register({"CustomTimer", [] { return std::make_shared<CustomTimer>(); },
        [](RendererFeature& f, const nlohmann::ordered_json& s) {
            ReadSetting(s, "CustomTimer", "renderPassEvent", static_cast<CustomTimer&>(f).renderPassEvent);
        }});
}

} // namespace tessary
