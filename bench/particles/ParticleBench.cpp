// One particle frame of 100,000 particles with each controller, beside its floor: a plain
// loop doing the same per-particle work over plain arrays, in the same iteration.
//
//   BM_SweepFrame/w     the built-in update (life test, aging, moving) with the JobParticle
//                       job, on w job workers (0: inline on the main thread)
//   BM_GatherFrame/w    the built-in update with the JobParticleGather job
//   BM_Homing           the homing late update (read, steer, write back); floor: a plain
//                       steering loop over a particle array
//
// ratio_to_floor is our time over the floor's; speedup is the inline row's time over this
// row's (rows run inline first); allocs_per_frame counts operator new calls in the measured
// frames (0 in steady state).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <vector>

#include "AllocationCounter.h"
#include "Rendering/Particles/HomingParticleSystem.h"
#include "Rendering/Particles/JobParticle.h"
#include "Rendering/Particles/JobParticleGather.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "particles/JobRunner.h"
#include "particles/ParticleSystem.h"

namespace {

using Clock = std::chrono::steady_clock;
using engine::Particle;
using engine::ParticleSystem;
using engine::Vector3;

constexpr int kParticles = 100000;
constexpr float kDt = 1.0f / 60.0f;

double Ns(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::nano>(b - a).count();
}

engine::EngineConfig Config()
{
    engine::EngineConfig c;
    c.fixedDeltaTime = 1000.0f; // no fixed steps inside the measurement
    return c;
}

// The same particles for ours and the floor: spread over a cube, slow, long-lived.
std::vector<Particle> Start()
{
    std::vector<Particle> out(kParticles);
    uint32_t s = 12345;
    auto next = [&s] {
        s = s * 1664525u + 1013904223u;
        return float(s >> 8) * (1.0f / 16777216.0f) * 2.0f - 1.0f;
    };
    for (Particle& p : out)
    {
        p.position = {next(), next(), next()};
        p.velocity = {next() * 0.1f, next() * 0.1f, next() * 0.1f};
        p.startLifetime = 1e6f;
        p.remainingLifetime = 1e6f;
    }
    return out;
}

// The floor's arrays, as the job data holds them.
struct Plain
{
    std::vector<Vector3> pos, vel, target;
    std::vector<float> age, inv;
    std::vector<unsigned char> started;
    explicit Plain(const std::vector<Particle>& in)
    {
        for (const Particle& p : in)
        {
            pos.push_back(p.position);
            vel.push_back(p.velocity);
            age.push_back(0);
            inv.push_back(1.0f / p.startLifetime);
        }
        started.assign(in.size(), 0);
        target.assign(in.size(), Vector3{});
    }
};

// Life test, aging and moving, in one pass.
inline bool StepOne(Plain& f, int i, float k)
{
    const float a = f.age[size_t(i)] + f.inv[size_t(i)] * k;
    if (!(a < 100.0f))
        return false;
    f.age[size_t(i)] = a;
    f.pos[size_t(i)] = f.pos[size_t(i)] + f.vel[size_t(i)] * kDt;
    return true;
}

void SweepFloor(Plain& f, float line)
{
    const float k = kDt * 100.0f;
    for (int i = 0; i < kParticles; ++i)
    {
        if (!StepOne(f, i, k))
            continue;
        const bool passes = f.pos[size_t(i)].y <= line;
        if (passes || f.started[size_t(i)])
        {
            f.age[size_t(i)] += f.inv[size_t(i)];
            f.started[size_t(i)] = 1;
        }
        else
        {
            f.age[size_t(i)] = 0;
        }
    }
    benchmark::ClobberMemory();
}

void GatherFloor(Plain& f, bool& started, float threshold, float speed)
{
    const float k = kDt * 100.0f;
    for (int i = 0; i < kParticles; ++i)
    {
        if (!StepOne(f, i, k))
            continue;
        Vector3& p = f.pos[size_t(i)];
        if (!started)
        {
            const Vector3 t = p;
            f.target[size_t(i)] = t;
            p.y = p.y + t.y + f.vel[size_t(i)].y;
            p.z = p.z + t.z + f.vel[size_t(i)].z;
            continue;
        }
        const Vector3 t = f.target[size_t(i)];
        const Vector3 d = t - p;
        const float sqr = d.sqrMagnitude();
        if (t.x < threshold && sqr > 0.001f)
        {
            const float len = std::sqrt(sqr);
            p = len <= speed ? t : p + Vector3{d.x / len, d.y / len, d.z / len} * speed;
        }
        else
        {
            f.vel[size_t(i)] = Vector3{};
        }
    }
    started = true;
    benchmark::ClobberMemory();
}

std::map<int, double>& InlineNs()
{
    static std::map<int, double> m; // by benchmark kind
    return m;
}

struct Scene
{
    engine::Engine eng{Config()};
    std::shared_ptr<engine::GameObject> go = engine::GameObject::Create("particles");
    std::shared_ptr<ParticleSystem> ps;

    explicit Scene(int workers)
    {
        engine::CurrentJobRunner().set_workerCount(workers);
        go->SetActive(false);
        ps = go->AddComponent<ParticleSystem>();
        ps->simulationSpace = engine::ParticleSystemSimulationSpace::World;
        ps->emissionRate = 0;
        ps->maxParticles = kParticles;
    }
    void Fill(const std::vector<Particle>& in) { ps->SetParticles(in, kParticles); }
};

template <class Floor>
void RunFrames(benchmark::State& state, Scene& scene, int kind, Floor&& floor)
{
    scene.eng.Step(kDt); // first frames: Start, the first job runs
    scene.eng.Step(kDt);
    double oursNs = 0, floorNs = 0;
    long allocs = 0;
    for (auto _ : state)
    {
        const long before = bench_support::Allocations();
        const auto t0 = Clock::now();
        scene.eng.Step(kDt);
        const auto t1 = Clock::now();
        allocs += bench_support::Allocations() - before;
        floor();
        const auto t2 = Clock::now();
        oursNs += Ns(t0, t1);
        floorNs += Ns(t1, t2);
    }
    const double n = double(state.iterations());
    const int workers = int(state.range(0));
    if (workers == 0)
        InlineNs()[kind] = oursNs / n;
    state.counters["workers"] = workers;
    state.counters["ns_per_frame"] = oursNs / n;
    state.counters["floor_ns_per_frame"] = floorNs / n;
    state.counters["ratio_to_floor"] = floorNs > 0 ? oursNs / floorNs : 0;
    if (InlineNs().count(kind) && oursNs > 0)
        state.counters["speedup"] = InlineNs()[kind] / (oursNs / n);
    state.counters["allocs_per_frame"] = double(allocs) / n;
    if (scene.ps->particleCount() != kParticles)
        state.SkipWithError("particles were lost");
}

void BM_SweepFrame(benchmark::State& state)
{
    const auto start = Start();
    Scene scene(int(state.range(0)));
    auto sweep = scene.go->AddComponent<tessary::JobParticle>();
    sweep->debug = true;
    sweep->axisOffsetDebug = 0; // the line at y 0: about half the particles start
    scene.go->SetActive(true);
    scene.Fill(start);
    Plain floor(start);
    SweepFloor(floor, 0); // as many first frames as ours
    SweepFloor(floor, 0);
    RunFrames(state, scene, 0, [&] { SweepFloor(floor, 0); });
}

void BM_GatherFrame(benchmark::State& state)
{
    const auto start = Start();
    Scene scene(int(state.range(0)));
    auto gather = scene.go->AddComponent<tessary::JobParticleGather>();
    gather->debugY = 0.5f; // about three quarters are pulled
    gather->speed = 1e-4f; // slow enough that they keep moving through the run
    scene.go->SetActive(true);
    scene.Fill(start);
    Plain floor(start);
    bool started = false;
    GatherFloor(floor, started, 0.5f, 1e-4f);
    GatherFloor(floor, started, 0.5f, 1e-4f);
    RunFrames(state, scene, 1, [&] { GatherFloor(floor, started, 0.5f, 1e-4f); });
}

// The floor of homing: the same steering over a plain particle array, in place.
void SteerFloor(std::vector<Particle>& list, Vector3 target, float force, float close, bool& overrideVelocity)
{
    for (Particle& p : list)
    {
        const Vector3 v = target - p.position;
        const float d = std::sqrt(v.sqrMagnitude());
        const Vector3 u = d > 1e-5f ? Vector3{v.x / d, v.y / d, v.z / d} : Vector3{};
        const Vector3 f = u * force;
        if (d <= close)
            overrideVelocity = true;
        if (!overrideVelocity)
            p.velocity = p.velocity + f;
        else if (f.sqrMagnitude() > d * d)
            p.velocity = u * d;
        else
            p.velocity = f;
    }
    benchmark::ClobberMemory();
}

void BM_Homing(benchmark::State& state)
{
    const auto start = Start();
    Scene scene(0);
    auto target = engine::GameObject::Create("target");
    target->transform()->set_position({50, 60, 70}); // far: every particle steers additively
    auto homing = scene.go->AddComponent<tessary::HomingParticleSystem>();
    scene.go->SetActive(true);
    scene.Fill(start);
    homing->SetTarget(std::static_pointer_cast<engine::Transform>(target->transform()->shared_from_this()));
    homing->SetForce(1e-6f);
    std::vector<Particle> plain = start;
    bool overrideVelocity = false;
    homing->LateUpdate(); // warm
    double oursNs = 0, floorNs = 0;
    long allocs = 0;
    for (auto _ : state)
    {
        const long before = bench_support::Allocations();
        const auto t0 = Clock::now();
        homing->LateUpdate();
        const auto t1 = Clock::now();
        allocs += bench_support::Allocations() - before;
        SteerFloor(plain, {50, 60, 70}, 1e-6f, 0.1f, overrideVelocity);
        const auto t2 = Clock::now();
        oursNs += Ns(t0, t1);
        floorNs += Ns(t1, t2);
    }
    const double n = double(state.iterations());
    state.counters["ns_per_frame"] = oursNs / n;
    state.counters["floor_ns_per_frame"] = floorNs / n;
    state.counters["ratio_to_floor"] = floorNs > 0 ? oursNs / floorNs : 0;
    state.counters["allocs_per_frame"] = double(allocs) / n;
}

} // namespace

BENCHMARK(BM_SweepFrame)->Arg(0)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_GatherFrame)->Arg(0)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Homing)->Unit(benchmark::kMicrosecond);
