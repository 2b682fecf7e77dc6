/*
 * Simulates particles on the CPU in parallel arrays, with the live ones packed into slots 0 to
 * m_count - 1. Once a frame the world's phase handler takes each enabled system that is playing or
 * still has particles through BeginStep, which removes expired particles, schedules the job that
 * ages and moves the rest, emits new ones behind them and then tells receiver components on the
 * same object. The jobs are completed only after all those systems have been stepped, and stop
 * actions come last. Simulate takes a single system through the same order at once. Ages are kept
 * as percentages of the start lifetime, and remaining lifetimes are computed from them on reading.
 */
#include "particles/ParticleSystem.h"
#include "particles/ParticleSystemRenderer.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <string>

#include "engine/ClassRegistry.h"
#include "engine/Engine.h"
#include "engine/Instantiate.h"
#include "engine/Log.h"
#include "engine/SceneSettings.h"
#include "engine/Time.h"

namespace engine {

namespace {

using Json = nlohmann::ordered_json;

constexpr float kTwoPi = 6.28318530717959f;

// splitmix64: the same sequence on every platform, unlike the standard distributions.
uint64_t SplitMix(uint64_t& state)
{
    // The state only steps by an odd constant and the mixing is done on a copy, so a seed of 0
    // works as well as any other.
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The age after one step. The removal test and the update job both use it, so a particle
// kept by one is never dropped by the other (the file is built without contracted
// multiply-adds).
inline float StepAge(float age, float inverseStartLifetime, float percentPerSecond)
{
    // With a lifetime of 2 (inverse 0.5) and a step of 0.5 seconds (50 percent per second value),
    // the age grows by 25. An inverse of 0 leaves the age as it is.
    return age + inverseStartLifetime * percentPerSecond;
}

// Turns lifetimes into an age in percent: 2 left of 5 gives 60. A start lifetime of 0 or less
// gives 100, so such a particle is removed by the next step.
float AgeOf(float remaining, float start)
{
    return start > 0.0f ? (1.0f - remaining / start) * 100.0f : 100.0f;
}

// As ParticleSystem::remainingLifetime.
float RemainingOf(float age, float start)
{
    // Undoes AgeOf: age 60 of a lifetime of 5 gives 2 again, up to rounding. SetParticles compares
    // against this exact expression, so the two must change together.
    return start - start * (age * 0.01f);
}

} // namespace

ParticleSystem::ParticleSystem()
{
    SetFrameHandlers(0);
    set_randomSeed(0);
}

ParticleSystem::~ParticleSystem()
{
    // Completing a job raises any exception from its batches, and one that left a destructor would
    // end the program, so it is dropped here.
    try
    {
        CompleteJobs(); // none outlive the phase; this is for a system destroyed inside it
    }
    catch (...)
    {
    }
    // The arrays are plain handles that free nothing by themselves. Their storage goes only after
    // the jobs, which write to it through copies of these handles.
    m_positions.Dispose();
    m_velocities.Dispose();
    m_agePercent.Dispose();
    m_inverseStartLifetimes.Dispose();
    m_startLifetimes.Dispose();
}

// Copies the settings but not the particles, the play state or the clock. The array handles are
// left out on purpose: a copied handle would share the storage, and both systems would then free
// it. The random sequence starts again from the seed, not from the point the source has reached.
ParticleSystem::ParticleSystem(const ParticleSystem& o)
    : Component(o), maxParticles(o.maxParticles), simulationSpace(o.simulationSpace),
      startDelay(o.startDelay), startLifetime(o.startLifetime), startSpeed(o.startSpeed),
      emissionRate(o.emissionRate), playOnAwake(o.playOnAwake), stopAction(o.stopAction),
      m_seed(o.m_seed), m_rng(o.m_seed), m_customSpace(o.m_customSpace)
{
    SetFrameHandlers(0);
}

std::shared_ptr<Component> ParticleSystem::Clone() const
{
    return std::shared_ptr<ParticleSystem>(new ParticleSystem(*this));
}

void ParticleSystem::RemapReferences(const CopyMap& map)
{
    // A reference whose object is gone is left as it is and is not passed to the map.
    if (auto go = m_customSpace.lock())
        m_customSpace = map(go);
}

// Also restarts the sequence, so setting the same seed again replays the same numbers.
void ParticleSystem::set_randomSeed(uint32_t seed)
{
    m_seed = seed;
    m_rng = seed;
}

float ParticleSystem::NextFloat()
{
    // Keeps the top 24 bits, which a float holds exactly, and scales them by 2^-24. The result
    // runs from 0 to 16777215/16777216 and is never 1.
    return float(SplitMix(m_rng) >> 40) * (1.0f / 16777216.0f);
}

void ParticleSystem::Awake()
{
    if (playOnAwake)
        Play();
}

void ParticleSystem::OnEnable()
{
    // The world holds a raw pointer, so it has to be taken out again in OnDisable before the
    // system goes away.
    ParticleWorld::Current().systems.push_back(this);
}

void ParticleSystem::OnDisable()
{
    CompleteJobs();
    if (auto* w = ParticleWorld::TryCurrent())
    {
        std::erase(w->systems, this);
        std::erase(w->m_stepped, this);
    }
}

void ParticleSystem::Play()
{
    // Calling Play on a playing system changes nothing; in particular it does not restart the
    // start delay.
    if (m_playing)
        return;
    m_playing = true;
    // Playing again before the last particle has died cancels the stop action that was waiting for
    // it. Particles still alive are kept.
    m_stopPending = false;
    m_time = 0.0f;
    m_emitCarry = 0.0f;
}

void ParticleSystem::Stop(ParticleSystemStopBehavior behavior)
{
    const bool wasPlaying = m_playing;
    m_playing = false;
    if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear)
        m_count = 0;
    // An idle system gets no stop action. A second Stop still counts while the first waits for
    // particles to die, so stopping first and clearing later runs the action at the later call.
    if (wasPlaying || m_stopPending)
    {
        m_stopPending = true;
        FinishStopIfEmpty();
    }
}

void ParticleSystem::Clear()
{
    m_count = 0;
    FinishStopIfEmpty();
}

void ParticleSystem::FinishStopIfEmpty()
{
    // The action waits until the last particle is gone. Clearing a system that is still playing
    // therefore triggers nothing.
    if (!m_stopPending || m_playing || m_count != 0)
        return;
    // Reset before the action runs, so a callback that calls Stop or Clear on this system does not
    // set the action off a second time.
    m_stopPending = false;
    GameObject* go = gameObject();
    if (!go)
        return;
    switch (stopAction)
    {
    case ParticleSystemStopAction::None:
        break;
    case ParticleSystemStopAction::Callback:
        for (auto& c : go->GetComponents<Component>())
        {
            // Caught for each component, so one failing callback does not keep the others from
            // being told.
            try
            {
                c->CallMethod("OnParticleSystemStopped", "");
            }
            catch (const std::exception& e)
            {
                Debug::LogException(e.what(), "in a particle system's stop callback");
            }
        }
        break;
    case ParticleSystemStopAction::Disable:
        go->SetActive(false);
        break;
    case ParticleSystemStopAction::Destroy:
        Object::Destroy(go->shared_from_this());
        break;
    }
}

// Brings the storage up to maxParticles and never shrinks it: lowering the maximum from 1000 to
// 200 keeps room for 1000 but cuts the live count to 200. Growing frees the old storage, so no job
// may be using the arrays at that moment.
void ParticleSystem::EnsureCapacity()
{
    if (maxParticles < 0)
        maxParticles = 0;
    if (capacity() < maxParticles)
    {
        // One index addresses the same particle in all five arrays, so they have to grow together.
        m_positions.Resize(maxParticles);
        m_velocities.Resize(maxParticles);
        m_agePercent.Resize(maxParticles);
        m_inverseStartLifetimes.Resize(maxParticles);
        m_startLifetimes.Resize(maxParticles);
    }
    // A smaller maximum drops the newest particles.
    m_count = std::min(m_count, maxParticles);
}

// Null means world space. That is also the result for a custom space whose object was not set or
// no longer exists.
Transform* ParticleSystem::simulationTransform() const
{
    switch (simulationSpace)
    {
    case ParticleSystemSimulationSpace::World:
        return nullptr;
    case ParticleSystemSimulationSpace::Custom:
        if (auto go = m_customSpace.lock())
            return go->transform();
        return nullptr;
    case ParticleSystemSimulationSpace::Local:
        break;
    }
    return transform();
}

// Writes a slot without touching m_count; callers make sure there is room first. A lifetime of 0
// or less is stored with inverse 0 and age 100, which avoids the division and lets the next step
// remove it.
void ParticleSystem::Store(int i, const Particle& p)
{
    m_positions[i] = p.position;
    m_velocities[i] = p.velocity;
    m_startLifetimes[i] = p.startLifetime;
    m_inverseStartLifetimes[i] = p.startLifetime > 0.0f ? 1.0f / p.startLifetime : 0.0f;
    m_agePercent[i] = AgeOf(p.remainingLifetime, p.startLifetime);
}

// Fills the gap with the last live particle, so removal costs the same at any position but does
// not keep the order. Removing slot 1 of 5 copies slot 4 into it and leaves 4. There must be at
// least one live particle. A new per-particle array has to be copied here too.
void ParticleSystem::MoveLast(int i)
{
    const int last = --m_count;
    m_positions[i] = m_positions[last];
    m_velocities[i] = m_velocities[last];
    m_agePercent[i] = m_agePercent[last];
    m_inverseStartLifetimes[i] = m_inverseStartLifetimes[last];
    m_startLifetimes[i] = m_startLifetimes[last];
}

ParticleJobData ParticleSystem::jobData(int count) const
{
    // The handles share the system's storage, so jobs write straight into it. Their length is cut
    // to the count, which lets the debug index checks catch access beyond the live particles.
    ParticleJobData d;
    d.positions = m_positions.Prefix(count);
    d.velocities = m_velocities.Prefix(count);
    d.agePercent = m_agePercent.Prefix(count);
    d.inverseStartLifetimes = m_inverseStartLifetimes.Prefix(count);
    d.count = std::clamp(count, 0, capacity());
    return d;
}

void ParticleSystem::EmitOne()
{
    Particle p;
    // The emitter's origin in simulation space.
    Vector3 origin{};
    // In local space the emitter itself is the origin, so zero is already right. Otherwise its
    // world position is used, converted when there is a custom space.
    if (simulationSpace != ParticleSystemSimulationSpace::Local)
    {
        Transform* own = transform();
        const Vector3 world = own ? own->position() : Vector3{};
        Transform* space = simulationTransform();
        origin = space ? space->InverseTransformPoint(world) : world;
    }
    // A direction uniform on the sphere.
    const float z = 2.0f * NextFloat() - 1.0f;
    const float a = kTwoPi * NextFloat();
    // With z and the angle both uniform, equal areas of the sphere are equally likely. r is the
    // circle's radius at height z, for example 0.8 at z = 0.6, and the max keeps rounding from
    // putting a negative number under the root.
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    p.position = origin;
    p.velocity = Vector3{r * std::cos(a), r * std::sin(a), z} * startSpeed;
    p.startLifetime = startLifetime;
    p.remainingLifetime = startLifetime;
    Store(m_count++, p);
}

// Returns how many were really made, which is less than asked once the system is full and 0 for a
// negative count.
int ParticleSystem::Emit(int count)
{
    EnsureCapacity();
    int made = 0;
    for (; made < count && m_count < maxParticles; ++made)
        EmitOne();
    return made;
}

bool ParticleSystem::Emit(const Particle& p)
{
    EnsureCapacity();
    // A full system refuses the particle; no older one is pushed out.
    if (m_count >= maxParticles)
        return false;
    Store(m_count++, p);
    return true;
}

int ParticleSystem::GetParticles(Particle* out, int size) const
{
    // A negative size reads nothing, and a size above the live count is cut to it.
    const int n = std::clamp(size, 0, m_count);
    for (int i = 0; i < n; ++i)
    {
        Particle& p = out[i];
        p.position = m_positions[i];
        p.velocity = m_velocities[i];
        p.startLifetime = m_startLifetimes[i];
        p.remainingLifetime = RemainingOf(m_agePercent[i], p.startLifetime);
    }
    return n;
}

int ParticleSystem::GetParticles(std::vector<Particle>& out) const
{
    // The vector is not resized: its current size is the limit, so an empty one receives nothing.
    return GetParticles(out.data(), int(out.size()));
}

void ParticleSystem::SetParticles(const Particle* in, int n)
{
    EnsureCapacity();
    // Slots from the old count on hold leftovers of dead particles, so only those below it may be
    // compared with the incoming values.
    const int before = m_count;
    // The given particles replace the whole live set: a smaller n drops the rest, and anything
    // above maxParticles is ignored.
    m_count = std::clamp(n, 0, maxParticles);
    for (int i = 0; i < m_count; ++i)
    {
        const Particle& p = in[i];
        // A particle written back with the lifetimes it was read with keeps its age to the
        // bit (and skips the conversion).
        if (i < before && p.startLifetime == m_startLifetimes[i] &&
            p.remainingLifetime == RemainingOf(m_agePercent[i], p.startLifetime))
        {
            m_positions[i] = p.position;
            m_velocities[i] = p.velocity;
            continue;
        }
        Store(i, p);
    }
}

void ParticleSystem::SetParticles(const std::vector<Particle>& in, int n)
{
    SetParticles(in.data(), std::min(n, int(in.size())));
}

int ParticleSystem::PhaseBatchSize()
{
    return std::max(1, ParticleWorld::Current().jobBatchSize);
}

// Steps this system immediately, playing or not; a stopped one only ages and moves its particles
// and emits none.
void ParticleSystem::Simulate(float dt)
{
    m_inPhase = true;
    try
    {
        BeginStep(dt);
    }
    catch (...)
    {
        // The step may fail after it has scheduled its job, so the job is completed before the
        // exception goes on.
        m_inPhase = false;
        CompleteJobs();
        throw;
    }
    m_inPhase = false;
    CompleteJobs();
    FinishStopIfEmpty();
}

void ParticleSystem::BeginStep(float dt)
{
    EnsureCapacity();
    const float percentPerSecond = dt * 100.0f;
    // Removal first: a particle whose age reaches 100 in this step is gone, and the last
    // live particle takes its slot (to be tested there in turn).
    for (int i = 0; i < m_count;)
    {
        // Written as a negated comparison so that an age that is not a number also counts as
        // expired.
        if (!(StepAge(m_agePercent[i], m_inverseStartLifetimes[i], percentPerSecond) < 100.0f))
        {
            MoveLast(i);
            continue;
        }
        ++i;
    }
    // The built-in update job ages and moves the survivors; emission below only writes the
    // slots after them.
    JobRunner& runner = CurrentJobRunner();
    // The count is taken after removal and before emission, so new particles start to move in the
    // next step. If 3 of 10 expire and 4 are emitted, the job covers slots 0 to 6 while emission
    // fills 7 to 10.
    const ParticleJobData live = jobData(m_count);
    // The body captures by value because it can run after this function has returned. Passing the
    // previous job as a dependency keeps two jobs from writing the same arrays at once.
    m_lastJob = runner.Schedule(live.count, PhaseBatchSize(),
        [live, dt, percentPerSecond](int begin, int end) {
            Vector3* pos = live.positions.data();
            const Vector3* vel = live.velocities.data();
            float* age = live.agePercent.data();
            const float* inv = live.inverseStartLifetimes.data();
            for (int i = begin; i < end; ++i)
            {
                age[i] = StepAge(age[i], inv[i], percentPerSecond);
                pos[i] = pos[i] + vel[i] * dt;
            }
        },
        m_lastJob);
    if (m_playing)
    {
        const float before = m_time;
        m_time += dt;
        // Only the part of the step after the start delay emits: with a delay of 1, going from 0.9
        // to 1.2 gives 0.2 active seconds. Once the delay has passed this is simply dt.
        const float active = m_time - std::max(before, startDelay);
        if (active > 0.0f && emissionRate > 0.0f)
        {
            // The fraction carries over, so low rates are not lost to rounding: 10 per second at
            // steps of 0.25 gives 2, then 3. Whole particles that find the system full are
            // dropped, not carried.
            m_emitCarry += emissionRate * active;
            const float whole = std::floor(m_emitCarry);
            m_emitCarry -= whole;
            for (int k = 0; k < int(whole) && m_count < maxParticles; ++k)
                EmitOne();
        }
    }
    // Told after scheduling and emission, so jobs that receivers add can follow the update job.
    // Disabled receivers are passed over.
    if (GameObject* go = gameObject())
        for (const auto& c : go->components())
            if (auto* receiver = dynamic_cast<ParticleJobReceiver*>(c.get()))
                if (c->isActiveAndEnabled())
                    receiver->OnBuiltInUpdateJobScheduled(*this);
}

void ParticleSystem::CompleteJobs()
{
    // The handle is taken out of the member before waiting, so a job that raises an exception is
    // not kept and raised again at the next step. Waiting for the last job covers everything it
    // depends on.
    JobHandle last = std::move(m_lastJob);
    m_lastJob = JobHandle();
    last.Complete();
}

void ParticleSystem::RequiredComponents(std::vector<RequiredComponent>& out) const
{
    Component::RequiredComponents(out);
    Require<ParticleSystemRenderer>(out);
}

void ParticleSystem::RegisterType()
{
    ComponentType type;
    type.name = "ParticleSystem";
    type.create = [] { return std::make_shared<ParticleSystem>(); };
    type.settingKeys = {"maxParticles", "simulationSpace", "customSimulationSpace", "startDelay",
        "startLifetime", "startSpeed", "emissionRate", "playOnAwake", "stopAction", "randomSeed"};
    type.applySettings = [](Component& c, const Json& s, const SceneRefResolver& resolve) {
        auto& ps = static_cast<ParticleSystem&>(c);
        if (!s.is_object())
            return;
        ReadSetting(s, "ParticleSystem", "maxParticles", ps.maxParticles);
        if (ps.maxParticles < 0)
            BadSetting("ParticleSystem", "maxParticles", "a count of 0 or more");
        ReadSetting(s, "ParticleSystem", "startDelay", ps.startDelay);
        ReadSetting(s, "ParticleSystem", "startLifetime", ps.startLifetime);
        ReadSetting(s, "ParticleSystem", "startSpeed", ps.startSpeed);
        ReadSetting(s, "ParticleSystem", "emissionRate", ps.emissionRate);
        ReadSetting(s, "ParticleSystem", "playOnAwake", ps.playOnAwake);
        if (auto it = s.find("randomSeed"); it != s.end())
        {
            // Checked as 64 bits, so 4294967296 is refused instead of wrapping to 0.
            if (!it->is_number_integer() || it->get<int64_t>() < 0 || it->get<int64_t>() > 0xFFFFFFFFll)
                BadSetting("ParticleSystem", "randomSeed", "an integer from 0 to 4294967295");
            // Goes through the setter so that the sequence restarts along with the seed.
            ps.set_randomSeed(uint32_t(it->get<int64_t>()));
        }
        if (auto it = s.find("simulationSpace"); it != s.end())
        {
            // A value that is not a string equals none of these names, so it ends in the error
            // branch as well.
            if (*it == "Local")
                ps.simulationSpace = ParticleSystemSimulationSpace::Local;
            else if (*it == "World")
                ps.simulationSpace = ParticleSystemSimulationSpace::World;
            else if (*it == "Custom")
                ps.simulationSpace = ParticleSystemSimulationSpace::Custom;
            else
                BadSetting("ParticleSystem", "simulationSpace", "\"Local\", \"World\" or \"Custom\"");
        }
        if (auto it = s.find("stopAction"); it != s.end())
        {
            if (*it == "None")
                ps.stopAction = ParticleSystemStopAction::None;
            else if (*it == "Disable")
                ps.stopAction = ParticleSystemStopAction::Disable;
            else if (*it == "Destroy")
                ps.stopAction = ParticleSystemStopAction::Destroy;
            else if (*it == "Callback")
                ps.stopAction = ParticleSystemStopAction::Callback;
            else
                BadSetting("ParticleSystem", "stopAction", "\"None\", \"Disable\", \"Destroy\" or \"Callback\"");
        }
        if (auto it = s.find("customSimulationSpace"); it != s.end())
            ps.set_customSimulationSpace(resolve(*it));
    };
    ClassRegistry::Register(std::move(type));
}

ParticleWorld& ParticleWorld::Current()
{
    Engine& engine = Engine::Current();
    auto& world = engine.LayerState<ParticleWorld>();
    if (!world.m_hooked)
    {
        // The flag makes sure the phase handler is added once per world; a second one would step
        // the systems twice a frame. The handler keeps a reference, so the world must stay at its
        // address for as long as the phase can run.
        world.m_hooked = true;
        engine.particlePhase.Add([&world] { world.RunParticlePhase(); });
    }
    return world;
}

ParticleWorld* ParticleWorld::TryCurrent()
{
    // Lets teardown code ask for the world when there may be no engine left.
    return Engine::HasCurrent() ? &Current() : nullptr;
}

void ParticleWorld::RunParticlePhase()
{
    const float dt = Time::deltaTime();
    // Receivers and stop actions may disable or destroy systems: walk a copy, skip the ones
    // gone since.
    m_walk.assign(systems.begin(), systems.end());
    m_stepped.clear();
    // Compares addresses only and never looks into the system, so it can be asked about one that
    // has been destroyed.
    auto present = [this](ParticleSystem* ps) {
        return std::find(systems.begin(), systems.end(), ps) != systems.end();
    };
    for (ParticleSystem* ps : m_walk)
    {
        // The presence test has to come first, as the pointer may not be followed until it has
        // passed.
        if (!present(ps) || !ps->IsAlive() || !ps->isActiveAndEnabled())
            continue;
        // A stopped system with particles left is still stepped; otherwise they would never die
        // and its stop action would never run.
        if (!ps->isPlaying() && ps->particleCount() == 0)
            continue;
        // Recorded before the step, so jobs scheduled by a step that then fails are still
        // completed below.
        m_stepped.push_back(ps);
        ps->m_inPhase = true;
        try
        {
            ps->BeginStep(dt);
        }
        catch (const std::exception& e)
        {
            Debug::LogException(e.what(), "in the particle phase");
        }
    }
    // Every job of the frame completes here, before any other main-thread code runs.
    for (ParticleSystem* ps : m_stepped)
    {
        ps->m_inPhase = false;
        try
        {
            // An exception from a batch surfaces here and is logged, so the remaining systems
            // still get their jobs completed.
            ps->CompleteJobs();
        }
        catch (const std::exception& e)
        {
            Debug::LogException(e.what(), "in a particle job");
        }
    }
    for (ParticleSystem* ps : m_stepped)
    {
        if (!present(ps) || !ps->IsAlive())
            continue;
        ps->FinishStopIfEmpty();
    }
}

} // namespace engine
