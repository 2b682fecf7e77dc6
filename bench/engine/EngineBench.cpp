// Per-frame cost of 10,000 components with an Update, beside its floor: a plain loop over
// the same components making the same virtual calls a frame makes (Update, LateUpdate).
// Fixed steps are kept out (a fixed step far longer than the run) so both sides do the
// same calls. Counters: ns per component per frame for the engine and for the floor, and
// their ratio, all measured in the same iterations.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"

namespace {

constexpr int kComponents = 10000;

class Ticker : public engine::Component
{
public:
    int ticks = 0;
    void Update() override { benchmark::DoNotOptimize(++ticks); }
};

engine::EngineConfig BenchConfig()
{
    engine::EngineConfig c;
    c.fixedDeltaTime = 1000.0f;
    return c;
}

void Floor(const std::vector<engine::Component*>& list)
{
    for (auto* c : list)
        c->Update();
    for (auto* c : list)
        c->LateUpdate();
}

void BM_Floor_VirtualCalls(benchmark::State& state)
{
    engine::Engine eng(BenchConfig());
    for (int i = 0; i < kComponents; ++i)
        engine::GameObject::Create("Ticker")->AddComponent<Ticker>();
    const auto list = eng.allComponents();
    for (auto _ : state)
        Floor(list);
    state.counters["ns_per_component"] = benchmark::Counter(double(kComponents),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Engine_Step(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    engine::Engine eng(BenchConfig());
    for (int i = 0; i < kComponents; ++i)
        engine::GameObject::Create("Ticker")->AddComponent<Ticker>();
    eng.Step(); // every Start runs here, outside the measurement
    const auto list = eng.allComponents();
    double stepNs = 0, floorNs = 0;
    for (auto _ : state)
    {
        auto t0 = Clock::now();
        eng.Step(1.0f / 60.0f);
        auto t1 = Clock::now();
        Floor(list);
        auto t2 = Clock::now();
        double step = std::chrono::duration<double, std::nano>(t1 - t0).count();
        stepNs += step;
        floorNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
        state.SetIterationTime(step * 1e-9);
    }
    double calls = double(state.iterations()) * kComponents;
    state.counters["ns_per_component"] = stepNs / calls;
    state.counters["floor_ns_per_component"] = floorNs / calls;
    state.counters["ratio_to_floor"] = floorNs > 0 ? stepNs / floorNs : 0;
}

} // namespace

BENCHMARK(BM_Floor_VirtualCalls)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Engine_Step)->UseManualTime()->Unit(benchmark::kMicrosecond);
