// Engine.ParticleSystem (also the scene component type "ParticleSystem"), Engine.Particle,
// Engine.AnimationCurve and Engine.Keyframe, the particle enums, and Engine.JobRunner's
// worker count (the engine setting) for the scripts.
//
// Ownership: a particle system is a scene component owned by its game object; particles,
// curves and keys read by a script are the script's own copies.
#include <algorithm>
#include <optional>
#include <stdexcept>

#include "lua/Lua.h"
#include "particles/AnimationCurve.h"
#include "particles/JobRunner.h"
#include "particles/ParticleSystem.h"

namespace {

// Scene files and AddComponent("ParticleSystem") find the type from the start of the program.
[[maybe_unused]] const bool kParticleSystemTypeRegistered = [] {
    // The call is a side effect of initializing the constant, whose value nothing reads; the
    // lambda returns true just to have something to store.
    engine::ParticleSystem::RegisterType();
    return true;
}();

} // namespace

LUA_BINDINGS(ParticleSystem)
{
    using namespace engine;
    // Scripts use the same names that scene files write for "simulationSpace", so a name changed
    // here has to change there as well.
    lua::Enum<ParticleSystemSimulationSpace>(L, "Engine.ParticleSystemSimulationSpace",
        {{"Local", ParticleSystemSimulationSpace::Local}, {"World", ParticleSystemSimulationSpace::World},
            {"Custom", ParticleSystemSimulationSpace::Custom}});
    // These names match the strings scene files use for "stopAction".
    lua::Enum<ParticleSystemStopAction>(L, "Engine.ParticleSystemStopAction",
        {{"None", ParticleSystemStopAction::None}, {"Disable", ParticleSystemStopAction::Disable},
            {"Destroy", ParticleSystemStopAction::Destroy}, {"Callback", ParticleSystemStopAction::Callback}});
    lua::Enum<ParticleSystemStopBehavior>(L, "Engine.ParticleSystemStopBehavior",
        {{"StopEmittingAndClear", ParticleSystemStopBehavior::StopEmittingAndClear},
            {"StopEmitting", ParticleSystemStopBehavior::StopEmitting}});

    // The empty constructor leaves both lifetimes at 0, so a script has to set them before it
    // passes the particle to SetParticles; otherwise the particle has no life left and is dropped
    // at the next update.
    lua::Class<Particle>(L, "Engine.Particle")
        .Constructor<>()
        .Field("position", &Particle::position)
        .Field("velocity", &Particle::velocity)
        .Field("remainingLifetime", &Particle::remainingLifetime)
        .Field("startLifetime", &Particle::startLifetime);

    // The constructors take 0, 2 or 4 arguments, so the count alone tells them apart.
    lua::Class<Keyframe>(L, "Engine.Keyframe")
        .Constructor<>()
        .Constructor<float, float>()
        .Constructor<float, float, float, float>()
        .Field("time", &Keyframe::time)
        .Field("value", &Keyframe::value)
        .Field("inTangent", &Keyframe::inTangent)
        .Field("outTangent", &Keyframe::outTangent);

    // The getter's lambda returns the key list by value, so a script that edits the list it got
    // changes nothing in the curve until it assigns the list back to `keys`. AddKey goes through
    // two lambdas because a plain member pointer can't say which overload is meant.
    lua::Class<AnimationCurve>(L, "Engine.AnimationCurve")
        .Constructor<>()
        .Constructor<std::vector<Keyframe>>()
        .Method("Evaluate", &AnimationCurve::Evaluate)
        .Method("AddKey", [](AnimationCurve& c, const Keyframe& k) { return c.AddKey(k); })
        .Method("AddKey", [](AnimationCurve& c, float t, float v) { return c.AddKey(t, v); })
        .Method("RemoveKey", &AnimationCurve::RemoveKey)
        .Property("length", &AnimationCurve::length)
        .Property("keys", [](const AnimationCurve& c) { return c.keys(); },
            [](AnimationCurve& c, std::vector<Keyframe> keys) { c.set_keys(std::move(keys)); });

    // Fields are written straight into the system, while properties go through its accessors:
    // assigning `randomSeed` restarts the sequence, and `customSimulationSpace` is held weakly, so
    // setting it from a script doesn't keep that object alive. Stop is wrapped because a member
    // pointer loses the C++ default argument, which lua::Defaults gives back; the Emit lambdas
    // pick one overload each.
    lua::Class<ParticleSystem, Component>(L, "Engine.ParticleSystem")
        .Field("maxParticles", &ParticleSystem::maxParticles)
        .Field("simulationSpace", &ParticleSystem::simulationSpace)
        .Field("startDelay", &ParticleSystem::startDelay)
        .Field("startLifetime", &ParticleSystem::startLifetime)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("emissionRate", &ParticleSystem::emissionRate)
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("stopAction", &ParticleSystem::stopAction)
        .Property("customSimulationSpace", &ParticleSystem::customSimulationSpace,
            [](ParticleSystem& ps, std::shared_ptr<GameObject> go) { ps.set_customSimulationSpace(go); })
        .Property("randomSeed", &ParticleSystem::randomSeed, &ParticleSystem::set_randomSeed)
        .Property("isPlaying", &ParticleSystem::isPlaying)
        .Property("isStopped", &ParticleSystem::isStopped)
        .Property("particleCount", &ParticleSystem::particleCount)
        .Property("time", &ParticleSystem::time)
        .Method("Play", &ParticleSystem::Play)
        .Method("Stop", [](ParticleSystem& ps, ParticleSystemStopBehavior b) { ps.Stop(b); },
            lua::Defaults(ParticleSystemStopBehavior::StopEmittingAndClear))
        .Method("Clear", &ParticleSystem::Clear)
        .Method("Emit", [](ParticleSystem& ps, int count) { return ps.Emit(count); })
        .Method("Emit", [](ParticleSystem& ps, const Particle& p) { return ps.Emit(p); })
        // The live particles, as a list of copies.
        .Method("GetParticles",
            [](const ParticleSystem& ps) {
                // The vector needs its full size before the call, because GetParticles fills at
                // most the size it finds: an empty vector would bring back no particles.
                std::vector<Particle> out(size_t(ps.particleCount()));
                ps.GetParticles(out);
                return out;
            })
        // The first `n` of the list (all of it when n is left out or negative).
        .Method("SetParticles",
            [](ParticleSystem& ps, std::optional<std::vector<Particle>> list, int n) {
                // A missing list is refused instead of being read as empty, since an empty list is
                // a valid call that leaves the system without particles.
                if (!list)
                    throw std::invalid_argument("a list of particles is expected");
                const auto& in = *list;
                // The count is held to the list's length: for a list of 5, n = 2 passes 2, n = 8
                // passes 5, and the default -1 passes 5. The limit of `maxParticles` is left to
                // SetParticles.
                ps.SetParticles(in, n < 0 ? int(in.size()) : std::min(n, int(in.size())));
            },
            lua::Defaults(-1));

    // No constructor is bound: the class only carries the setting. The runner is looked up on each
    // read and write, so a script reaches the one that is current at that moment.
    lua::Class<JobRunner>(L, "Engine.JobRunner")
        .StaticProperty("workerCount", [] { return CurrentJobRunner().workerCount(); },
            [](int n) { CurrentJobRunner().set_workerCount(n); });
}
