// The tween layer's per-frame cost beside its floors, with a count of heap allocations.
//
//   BM_FloatTweens     10,000 float tweens between a getter and a setter, one engine frame
//                      each iteration; floor: a plain loop easing and writing 10,000 floats
//   BM_Sequences       1,000 sequences of ten tweens each, one frame each iteration
//   BM_MakeAndKill     1,000 local-scale tweens (a shorthand) made and killed each iteration,
//                      pools warm
//   BM_KillByTarget    a kill by target among 10,000 targets with a tween each (and the
//                      tween made again); floor: the same with 10 targets
//
// allocs_per_frame counts operator new calls inside the measured frames: 0 in steady state.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "AllocationCounter.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "tween/Tween.h"

namespace {

using Clock = std::chrono::steady_clock;
using engine::Tween;
using engine::Tweens;

constexpr int kTweens = 10000;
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

// The floor: what a frame of float tweens must at least do. Each float has its own time and
// ends, is eased through the same ease function and written through its own pointer.
struct Plain
{
    float* out;
    float from, to, elapsed, duration;
};

void Floor(std::vector<Plain>& list, float dt)
{
    for (auto& p : list)
    {
        p.elapsed += dt;
        float t = p.elapsed >= p.duration ? 1 : p.elapsed / p.duration;
        *p.out = p.from + (p.to - p.from) * engine::Evaluate(engine::Ease::Default, t);
    }
    benchmark::ClobberMemory();
}

void BM_FloatTweens(benchmark::State& state)
{
    engine::Engine eng(Config());
    std::vector<float> values(kTweens, 0.0f), floor(kTweens, 0.0f);
    std::vector<Plain> plain;
    for (int i = 0; i < kTweens; ++i)
        plain.push_back({&floor[size_t(i)], 0.0f, 10.0f, 0.0f, 1e6f});
    for (int i = 0; i < kTweens; ++i)
    {
        float* v = &values[size_t(i)];
        Tweens::To([v] { return *v; }, [v](float x) { *v = x; }, 10.0f, 1e6f);
    }
    eng.Step(kDt); // every tween starts here
    double tweenNs = 0, floorNs = 0;
    long allocs = 0;
    for (auto _ : state)
    {
        long before = bench_support::Allocations();
        auto t0 = Clock::now();
        eng.Step(kDt);
        auto t1 = Clock::now();
        allocs += bench_support::Allocations() - before;
        Floor(plain, kDt);
        auto t2 = Clock::now();
        tweenNs += Ns(t0, t1);
        floorNs += Ns(t1, t2);
        state.SetIterationTime(Ns(t0, t1) * 1e-9);
    }
    double n = double(state.iterations());
    state.counters["ns_per_tween"] = tweenNs / n / kTweens;
    state.counters["floor_ns_per_float"] = floorNs / n / kTweens;
    state.counters["ratio_to_floor"] = floorNs > 0 ? tweenNs / floorNs : 0;
    state.counters["allocs_per_frame"] = double(allocs) / n;
}

void BM_Sequences(benchmark::State& state)
{
    engine::Engine eng(Config());
    std::vector<float> values(1000 * 10, 0.0f);
    for (int s = 0; s < 1000; ++s)
    {
        Tween seq = Tweens::Sequence();
        for (int k = 0; k < 10; ++k)
        {
            float* v = &values[size_t(s * 10 + k)];
            seq.Append(Tweens::To([v] { return *v; }, [v](float x) { *v = x; }, 10.0f, 1e4f));
        }
        seq.SetLoops(-1);
    }
    eng.Step(kDt);
    long allocs = 0;
    for (auto _ : state)
    {
        long before = bench_support::Allocations();
        eng.Step(kDt);
        allocs += bench_support::Allocations() - before;
    }
    state.counters["allocs_per_frame"] = double(allocs) / double(state.iterations());
    state.counters["ns_per_sequence"] = benchmark::Counter(
        1000, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A property tween of a transform's x position (its own object's transform).
void GetX(engine::Object& o, int, float out[4]) { out[0] = static_cast<engine::GameObject&>(o).layer; }
void SetX(engine::Object& o, int, const float in[4])
{
    static_cast<engine::GameObject&>(o).layer = int(in[0]);
}
const engine::TweenProperty kLayer{1, false, &GetX, &SetX};

void BM_MakeAndKill(benchmark::State& state)
{
    engine::Engine eng(Config());
    std::vector<std::shared_ptr<engine::GameObject>> targets;
    for (int i = 0; i < 1000; ++i)
        targets.push_back(engine::GameObject::Create("t"));
    std::vector<Tween> made(1000);
    auto frame = [&] {
        for (int i = 0; i < 1000; ++i)
            made[size_t(i)] = Tweens::LocalScale(targets[size_t(i)]->transform(), {2, 2, 2}, 1);
        for (auto& t : made)
            t.Kill();
        eng.Step(kDt);
    };
    frame(); // warms the pools
    long allocs = 0;
    for (auto _ : state)
    {
        long before = bench_support::Allocations();
        frame();
        allocs += bench_support::Allocations() - before;
    }
    state.counters["allocs_per_frame"] = double(allocs) / double(state.iterations());
    state.counters["ns_per_tween"] = benchmark::Counter(
        1000, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void KillByTarget(benchmark::State& state, int targets)
{
    engine::Engine eng(Config());
    std::vector<std::shared_ptr<engine::GameObject>> objects;
    const float to[4] = {10, 0, 0, 0};
    for (int i = 0; i < targets; ++i)
    {
        objects.push_back(engine::GameObject::Create("t"));
        Tweens::Property(objects.back(), kLayer, 0, to, 1);
    }
    size_t k = 0;
    long allocs = 0;
    for (auto _ : state)
    {
        long before = bench_support::Allocations();
        auto& target = objects[k++ % objects.size()];
        benchmark::DoNotOptimize(Tweens::Kill(target.get()));
        Tweens::Property(target, kLayer, 0, to, 1);
        allocs += bench_support::Allocations() - before;
    }
    state.counters["allocs_per_kill"] = double(allocs) / double(state.iterations());
}

void BM_KillByTarget(benchmark::State& state) { KillByTarget(state, kTweens); }
void BM_Floor_KillByTargetAmongTen(benchmark::State& state) { KillByTarget(state, 10); }

} // namespace

BENCHMARK(BM_FloatTweens)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sequences)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MakeAndKill)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KillByTarget)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_Floor_KillByTargetAmongTen)->Unit(benchmark::kNanosecond);
