// Script face of the gather controller, Native.JobParticleGather and its job settings
// Native.JobParticleGather.UpdateParticlesJob (read-only copies); also the scene component
// type "JobParticleGather" with the settings "debugY" and "speed".
#include "Rendering/Particles/JobParticleGather.h"
#include "Rendering/Particles/SceneSettings.h"
#include "engine/ClassRegistry.h"
#include "lua/Lua.h"

namespace {

using tessary::JobParticleGather;

// The initialiser runs before main, so the type is registered without a call; the bool exists only
// to trigger it and is never read.
[[maybe_unused]] const bool kGatherTypeRegistered = [] {
    engine::ComponentType type;
    type.name = "JobParticleGather";
    type.create = [] { return std::make_shared<JobParticleGather>(); };
    // These names match the keys read below; a new setting needs an entry in both places.
    type.settingKeys = {"debugY", "speed"};
    type.applySettings = [](engine::Component& c, const nlohmann::ordered_json& s,
                             const engine::SceneRefResolver&) {
        // The cast is unchecked and relies on the registry handing over a component that `create`
        // above made.
        auto& g = static_cast<JobParticleGather&>(c);
        // Settings that are not an object are ignored, so both fields keep their values.
        if (!s.is_object())
            return;
        namespace ps = tessary::particle_settings;
        ps::Read("JobParticleGather", s, "debugY", g.debugY);
        ps::Read("JobParticleGather", s, "speed", g.speed);
    };
    engine::ClassRegistry::Register(std::move(type));
    return true;
}();

} // namespace

// The property lambdas return by value, so a script reading `job` gets a snapshot: it does not
// follow later changes of the controller, and has to be read again.
LUA_BINDINGS(JobParticleGather)
{
    lua::Class<JobParticleGather, engine::Component>(L, "Native.JobParticleGather")
        .Field("debugY", &JobParticleGather::debugY)
        .Field("speed", &JobParticleGather::speed)
        .Property("job", [](const JobParticleGather& g) { return g.job(); });

    using Job = JobParticleGather::UpdateParticlesJob;
    lua::Class<Job>(L, "Native.JobParticleGather.UpdateParticlesJob")
        .Property("thresholdY", [](const Job& j) { return j.thresholdY; })
        .Property("speed", [](const Job& j) { return j.speed; })
        .Property("started", [](const Job& j) { return j.started; });
}
