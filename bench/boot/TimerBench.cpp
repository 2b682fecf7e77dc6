// The timer service's pass with 100,000 waiting timers, beside its floor: a plain loop that
// decrements 100,000 float countdowns and tests each for being due. The timers never come
// due during the run, so both sides do the same work per timer. Counters: ns per timer per
// frame for the pass and for the floor, and their ratio, measured in the same iterations.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "Framework/Singleton/SingletonManager.h"
#include "Framework/Utils/TimerManager.h"
#include "engine/Engine.h"

namespace {

constexpr int kTimers = 100000;
constexpr float kDt = 1.0f / 60.0f;

int PlainCountdown(std::vector<float>& left, float dt)
{
    int due = 0;
    for (float& t : left)
    {
        t -= dt;
        if (t <= 0)
            ++due;
    }
    return due;
}

void BM_Floor_PlainCountdown(benchmark::State& state)
{
    std::vector<float> left(kTimers, 1e9f);
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainCountdown(left, kDt));
    state.counters["ns_per_timer"] = benchmark::Counter(double(kTimers),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_TimerManager_Pass(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    tessary::SingletonManager::ResetForTests();
    engine::Engine eng;
    eng.Step(kDt); // a frame has run, so the time sources answer for it
    auto timers = tessary::TimerManager::Instance();
    for (int i = 0; i < kTimers; ++i)
        timers->AddTimer(1e9f, [] { return 1.0f; }, (i & 1) != 0);
    std::vector<float> left(kTimers, 1e9f);

    double passNs = 0, floorNs = 0;
    for (auto _ : state)
    {
        auto t0 = Clock::now();
        timers->Update();
        auto t1 = Clock::now();
        benchmark::DoNotOptimize(PlainCountdown(left, kDt));
        auto t2 = Clock::now();
        double pass = std::chrono::duration<double, std::nano>(t1 - t0).count();
        passNs += pass;
        floorNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
        state.SetIterationTime(pass * 1e-9);
    }
    double n = double(state.iterations()) * kTimers;
    state.counters["ns_per_timer"] = passNs / n;
    state.counters["floor_ns_per_timer"] = floorNs / n;
    state.counters["ratio_to_floor"] = floorNs > 0 ? passNs / floorNs : 0;
    timers.reset();
}

} // namespace

BENCHMARK(BM_Floor_PlainCountdown)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TimerManager_Pass)->UseManualTime()->Unit(benchmark::kMicrosecond);
