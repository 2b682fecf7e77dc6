#pragma once
// The particle system component: emits point particles from its object and moves them.
//
// Particles live in simulation space: local (the object's own space, the default), world,
// or custom (the local space of `customSimulationSpace`'s transform). A new particle starts
// at the emitter's origin in that space, with `startSpeed` along a direction drawn from the
// system's seeded generator, and `startLifetime` seconds to live; emission is therefore the
// same on every run for the same seed and frame times.
//
// The particle phase of the frame loop (after LateUpdate and the frame hooks, before the
// render phase) updates every enabled system that plays or still holds particles: each
// particle ages by the scaled frame time and moves by its velocity; one whose life ended is
// removed by moving the last live particle into its slot. A playing system then emits
// `emissionRate` particles a second (fractions carry over), once `startDelay` seconds have
// passed since Play, never past `maxParticles`.
//
// Stop clears the particles by default; with StopEmitting the live ones finish their lives.
// Once a stopped system holds no particle its stop action runs: with Callback every
// component of the object gets CallMethod("OnParticleSystemStopped", ""); Disable
// deactivates the object; Destroy destroys it.
//
// Scenes author it as type "ParticleSystem" with "maxParticles", "simulationSpace" ("Local",
// "World", "Custom"), "customSimulationSpace" (an object reference), "startDelay",
// "startLifetime", "startSpeed", "emissionRate", "playOnAwake", "stopAction" ("None",
// "Disable", "Destroy", "Callback") and "randomSeed".
// Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"

namespace engine {

enum class ParticleSystemSimulationSpace
{
    Local,
    World,
    Custom,
};

enum class ParticleSystemStopAction
{
    None,
    Disable,
    Destroy,
    Callback,
};

enum class ParticleSystemStopBehavior
{
    StopEmittingAndClear,
    StopEmitting,
};

struct Particle
{
    Vector3 position;
    Vector3 velocity;
    float remainingLifetime = 0;
    float startLifetime = 0;
};

class ParticleSystem : public Component
{
public:
    ParticleSystem();
    ~ParticleSystem() override;

    // Main settings.
    int maxParticles = 1000;
    ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
    float startDelay = 0.0f;
    float startLifetime = 5.0f;
    float startSpeed = 5.0f;
    float emissionRate = 10.0f;
    bool playOnAwake = true;
    ParticleSystemStopAction stopAction = ParticleSystemStopAction::None;

    // The object whose transform is the custom simulation space (none: world space).
    std::shared_ptr<GameObject> customSimulationSpace() const { return m_customSpace.lock(); }
    void set_customSimulationSpace(const std::shared_ptr<GameObject>& go) { m_customSpace = go; }

    // The generator's seed; setting it restarts the sequence.
    uint32_t randomSeed() const { return m_seed; }
    void set_randomSeed(uint32_t seed);

    void Play();
    void Stop(ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmittingAndClear);
    void Clear();
    bool isPlaying() const { return m_playing; }
    bool isStopped() const { return !m_playing && m_count == 0; }
    int particleCount() const { return m_count; }
    // Seconds since Play.
    float time() const { return m_time; }

    // Emits `count` particles at once (as many as fit under maxParticles); returns how many.
    int Emit(int count);
    // Emits one given particle; returns false when the system is full.
    bool Emit(const Particle& p);

    // Copies the live particles into `out` (at most its size); returns how many.
    int GetParticles(std::vector<Particle>& out) const;
    int GetParticles(Particle* out, int size) const;
    // Replaces the live particles with the first `n` of `in` (at most maxParticles); a
    // particle with no life left is dropped at the next update.
    void SetParticles(const std::vector<Particle>& in, int n);
    void SetParticles(const Particle* in, int n);

    // One step of the built-in update and emission; the particle phase calls it.
    void Simulate(float dt);

    // The transform particle positions are relative to (null for world space).
    Transform* simulationTransform() const;

    std::shared_ptr<Component> Clone() const override;
    void RemapReferences(const CopyMap& map) override;
    static void RegisterType();

protected:
    ParticleSystem(const ParticleSystem& o);
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    float NextFloat(); // [0, 1)
    void EmitOne();
    void EnsureCapacity();
    void FinishStopIfEmpty();

    std::vector<Particle> m_particles; // the first m_count are live
    int m_count = 0;
    bool m_playing = false;
    bool m_stopPending = false; // stopped with particles left: the stop action waits
    float m_time = 0.0f;
    float m_emitCarry = 0.0f;
    uint32_t m_seed = 0;
    uint64_t m_rng = 0;
    std::weak_ptr<GameObject> m_customSpace;
};

// The particle phase of the current engine (hooked on first use).
class ParticleWorld
{
public:
    static ParticleWorld& Current();
    static ParticleWorld* TryCurrent();
    void RunParticlePhase();

    std::vector<ParticleSystem*> systems; // enabled systems, in enable order

private:
    bool m_hooked = false;
    std::vector<ParticleSystem*> m_walk;
};

} // namespace engine
