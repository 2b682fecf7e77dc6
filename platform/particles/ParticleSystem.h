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
// render phase) updates every enabled system that plays or still holds particles: a particle
// whose life ends this frame is removed by moving the last live particle into its slot, and
// the built-in update job ages the others by the scaled frame time and moves them by their
// velocity. A playing system then emits `emissionRate` particles a second (fractions carry
// over), once `startDelay` seconds have passed since Play, never past `maxParticles`; new
// particles are not aged in the frame they are born. Then every enabled component of the
// object that is a ParticleJobReceiver hears OnBuiltInUpdateJobScheduled and may schedule its
// own job on the system's job data (ScheduleJob): the jobs of one system run one after another
// in scheduling order, after the built-in update; those of different systems may run side by
// side on the engine's job workers. Every job is complete before the phase ends, and only
// then do stop actions run, so main-thread code never meets a running job.
//
// Ages are kept as a percent of each particle's start lifetime (the job data's form); a
// particle whose age reaches 100 is gone. Reading and writing particles converts to and from
// remaining lifetimes; writing back a particle as read keeps its age exactly.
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
// Main thread only; the job data is for jobs scheduled through ScheduleJob.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "particles/JobRunner.h"
#include "particles/NativeArray.h"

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

// The live particles as jobs see them: element i of each array is particle i, for i below
// count. The arrays belong to the system.
struct ParticleJobData
{
    NativeArray<Vector3> positions;
    NativeArray<Vector3> velocities;
    NativeArray<float> agePercent; // age in percent of the start lifetime
    NativeArray<float> inverseStartLifetimes; // 1 / start lifetime
    int count = 0;
};

class ParticleSystem;

// A component that schedules a job on its object's particle system each particle phase.
class ParticleJobReceiver
{
public:
    virtual ~ParticleJobReceiver() = default;
    // The built-in update job of `ps` is scheduled; ps.ScheduleJob schedules after it.
    virtual void OnBuiltInUpdateJobScheduled(ParticleSystem& ps) = 0;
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

    // One step of the built-in update, emission and the jobs, completed; the particle phase
    // does the same for all systems at once.
    void Simulate(float dt);

    // The job data of the live particles (main thread, while no job of this system runs).
    ParticleJobData jobData() const { return jobData(m_count); }
    // Live particle i's remaining lifetime, as GetParticles gives it (main thread).
    float remainingLifetime(int i) const
    {
        const float start = m_startLifetimes[i];
        return start - start * (m_agePercent[i] * 0.01f);
    }

    // Schedules a copy of `job`, whose `void Execute(const ParticleJobData&, int begin, int
    // end) const` runs over the live particles in batches, after this system's earlier jobs
    // of the phase. Outside the particle phase the job is completed before this returns.
    template <class Job>
    JobHandle ScheduleJob(const Job& job);

    // The slots the per-particle storage holds (maxParticles once an update or an emission
    // has followed a change of it).
    int capacity() const { return m_positions.Length(); }

    // The transform particle positions are relative to (null for world space).
    Transform* simulationTransform() const;

    std::shared_ptr<Component> Clone() const override;
    void RemapReferences(const CopyMap& map) override;
    // Its renderer (ParticleSystemRenderer.h).
    void RequiredComponents(std::vector<RequiredComponent>& out) const override;
    static void RegisterType();

protected:
    ParticleSystem(const ParticleSystem& o);
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class ParticleWorld;
    float NextFloat(); // [0, 1)
    void EmitOne();
    void Store(int i, const Particle& p);
    void MoveLast(int i);
    void EnsureCapacity();
    void FinishStopIfEmpty();
    ParticleJobData jobData(int count) const;
    void BeginStep(float dt); // removal, the update job, emission, the receivers' jobs
    void CompleteJobs();
    static int PhaseBatchSize();

    // Slot storage; the first m_count slots are live.
    NativeArray<Vector3> m_positions;
    NativeArray<Vector3> m_velocities;
    NativeArray<float> m_agePercent;
    NativeArray<float> m_inverseStartLifetimes;
    NativeArray<float> m_startLifetimes;
    int m_count = 0;
    bool m_inPhase = false;
    JobHandle m_lastJob; // the newest job of this phase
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
    // The batch size of particle jobs (an engine setting; below 1 counts as 1).
    int jobBatchSize = 1024;

private:
    friend class ParticleSystem;
    bool m_hooked = false;
    std::vector<ParticleSystem*> m_walk;
    std::vector<ParticleSystem*> m_stepped;
};

template <class Job>
JobHandle ParticleSystem::ScheduleJob(const Job& job)
{
    JobRunner& runner = CurrentJobRunner();
    const ParticleJobData data = jobData(m_count);
    m_lastJob = runner.Schedule(data.count, PhaseBatchSize(),
        [job, data](int begin, int end) { job.Execute(data, begin, end); }, m_lastJob);
    JobHandle handle = m_lastJob;
    if (!m_inPhase)
        CompleteJobs();
    return handle;
}

} // namespace engine
