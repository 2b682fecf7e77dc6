// Native.CustomTimer (+ .TimerPass), Native.Grab (+ .GrabPass), Native.DepthCopy and
// Native.DepthOnly, also the renderer feature types of those names in camera scene settings.
// Ownership: a feature made by a script belongs to the renderer asset it is added to; the
// feature owns its pass.
#include "Rendering/RendererFeature/CustomTimer.h"
#include "Rendering/RendererFeature/Grab.h"
#include "lua/Lua.h"

namespace {

[[maybe_unused]] const bool kRegistered = [] {
    tessary::CustomTimer::RegisterType();
    tessary::Grab::RegisterType();
    tessary::DepthCopy::RegisterType();
    tessary::DepthOnly::RegisterType();
    return true;
}();

} // namespace

LUA_BINDINGS(SmallPasses)
{
    using tessary::CustomTimer;
    using tessary::Grab;
    lua::Class<CustomTimer, engine::RendererFeature>(L, "Native.CustomTimer")
        .Factory([] { return std::make_shared<CustomTimer>(); })
        .Field("renderPassEvent", &CustomTimer::renderPassEvent)
        .StaticField("useCustomTime", &CustomTimer::useCustomTime)
        .StaticField("customTime", &CustomTimer::customTime)
        .Property("timerPass", [](const CustomTimer& f) { return f.timerPass; });
    lua::Class<CustomTimer::TimerPass, engine::RenderPass>(L, "Native.CustomTimer.TimerPass");
    lua::Class<Grab, engine::RendererFeature>(L, "Native.Grab")
        .Factory([] { return std::make_shared<Grab>(); })
        .Field("downSample", &Grab::downSample)
        .Field("renderPassEvent", &Grab::renderPassEvent)
        .Property("grabPass", [](const Grab& f) { return f.grabPass; });
    using GrabPass = Grab::GrabPass;
    lua::Class<GrabPass, engine::RenderPass>(L, "Native.Grab.GrabPass")
        .Property("downSample", &GrabPass::downSample, &GrabPass::set_downSample)
        .Property("tempRTPropertyId", [](const GrabPass& p) { return p.tempRTPropertyId; })
        .Property("tempRT", [](const GrabPass& p) { return p.tempRT; })
        .Property("source", &GrabPass::source, &GrabPass::set_source);
    lua::Class<tessary::DepthCopy, engine::RendererFeature>(L, "Native.DepthCopy")
        .Factory([] { return std::make_shared<tessary::DepthCopy>(); });
    lua::Class<tessary::DepthOnly, engine::RendererFeature>(L, "Native.DepthOnly")
        .Factory([] { return std::make_shared<tessary::DepthOnly>(); });
}
