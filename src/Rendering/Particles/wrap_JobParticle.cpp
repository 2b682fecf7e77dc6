// Script face of the sweep controller, Native.JobParticle with Native.JobParticle.Axis and
// its job settings Native.JobParticle.UpdateParticlesJob (read-only copies); also the scene
// component type "JobParticle" with the settings "axisOffset" (a curve, see
// engine::AnimationCurve::FromSettings), "axis" (0, 1, 2 or "X", "Y", "Z"), "speed",
// "greater", "debug" and "axisOffsetDebug".
#include "Rendering/Particles/JobParticle.h"
#include "Rendering/Particles/SceneSettings.h"
#include "engine/ClassRegistry.h"
#include "lua/Lua.h"

namespace {

using tessary::JobParticle;

JobParticle::Axis ReadAxis(const nlohmann::ordered_json& v)
{
    if (v.is_number_integer())
        return JobParticle::Axis(v.get<int>()); // other numbers test no coordinate
    if (v == "X")
        return JobParticle::Axis::X;
    if (v == "Y")
        return JobParticle::Axis::Y;
    if (v == "Z")
        return JobParticle::Axis::Z;
    throw std::invalid_argument("JobParticle setting \"axis\": an integer or \"X\", \"Y\", \"Z\" is expected");
}

[[maybe_unused]] const bool kJobParticleTypeRegistered = [] {
    engine::ComponentType type;
    type.name = "JobParticle";
    type.create = [] { return std::make_shared<JobParticle>(); };
    type.settingKeys = {"axisOffset", "axis", "speed", "greater", "debug", "axisOffsetDebug"};
    type.applySettings = [](engine::Component& c, const nlohmann::ordered_json& s,
                             const engine::SceneRefResolver&) {
        auto& j = static_cast<JobParticle&>(c);
        if (!s.is_object())
            return;
        namespace ps = tessary::particle_settings;
        if (auto it = s.find("axisOffset"); it != s.end())
            j.axisOffset = engine::AnimationCurve::FromSettings(*it);
        if (auto it = s.find("axis"); it != s.end())
            j.axis = ReadAxis(*it);
        ps::Read("JobParticle", s, "speed", j.speed);
        ps::Read("JobParticle", s, "greater", j.greater);
        ps::Read("JobParticle", s, "debug", j.debug);
        ps::Read("JobParticle", s, "axisOffsetDebug", j.axisOffsetDebug);
    };
    engine::ClassRegistry::Register(std::move(type));
    return true;
}();

} // namespace

LUA_BINDINGS(JobParticle)
{
    lua::Class<JobParticle, engine::Component>(L, "Native.JobParticle")
        .Field("axisOffset", &JobParticle::axisOffset)
        .Field("axis", &JobParticle::axis)
        .Field("speed", &JobParticle::speed)
        .Field("greater", &JobParticle::greater)
        .Field("debug", &JobParticle::debug)
        .Field("axisOffsetDebug", &JobParticle::axisOffsetDebug)
        .Property("job", [](const JobParticle& j) { return j.job(); });

    lua::Enum<JobParticle::Axis>(L, "Native.JobParticle.Axis",
        {{"X", JobParticle::Axis::X}, {"Y", JobParticle::Axis::Y}, {"Z", JobParticle::Axis::Z}});

    using Job = JobParticle::UpdateParticlesJob;
    lua::Class<Job>(L, "Native.JobParticle.UpdateParticlesJob")
        .Property("axis", [](const Job& j) { return j.axis; })
        .Property("greater", [](const Job& j) { return j.greater; })
        .Property("testOffset", [](const Job& j) { return j.testOffset; })
        .Property("canStart", [](const Job& j) { return j.canStart; });
}
