// Polygon hit testing beside its floor, both timed in the same iterations (alternating which
// goes first): PolygonButton::IsRaycastLocationValid on a rotated, scaled rectangle whose
// collider has 10,000 points / a plain even-odd loop over the same 10,000 points with the
// query already in the collider's space (PlainEvenOdd.cpp). Counters: ns per query, the
// floor's, and the ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "Framework/UI/PolygonButton.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "physics2d/Physics2D.h"
#include "ui/Canvas.h"
#include "ui/LayoutRect.h"

// The floor, in its own file so that it is compiled as the library's loop is.
bool PlainEvenOdd(const std::vector<engine::Vector2>& points, engine::Vector2 p);

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;

double Ns(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::nano>(b - a).count(); }

void BM_PolygonButton10000Points(benchmark::State& state)
{
    Debug::SetStderrEnabled(false);
    EngineConfig config;
    config.screenWidth = 1000;
    config.screenHeight = 800;
    Engine world(config);
    auto canvasObject = GameObject::Create("Canvas");
    canvasObject->AddComponent<Canvas>();
    auto go = GameObject::Create("button");
    go->AddComponent<LayoutRect>();
    auto* rect = go->transform()->asLayoutRect();
    rect->SetParent(canvasObject->transform(), false);
    rect->set_sizeDelta({400, 400});
    rect->set_localEulerAngles({0, 0, 25});
    rect->set_localScale({1.2f, 0.9f, 1});
    auto collider = go->AddComponent<PolygonCollider2D>();
    const int n = 10000;
    for (int k = 0; k < n; ++k)
    {
        const float a = 2 * float(M_PI) * float(k) / float(n);
        const float r = 150 + 40 * std::sin(float(k) * 0.37f); // a ragged outline
        collider->points.push_back({r * std::cos(a), r * std::sin(a)});
    }
    auto button = go->AddComponent<tessary::PolygonButton>();

    // Screen points over the rectangle, and the same points in the collider's space.
    std::vector<Vector2> screen, local;
    for (int i = 0; i < 64; ++i)
    {
        const Vector2 s{300 + float(i % 8) * 50, 200 + float(i / 8) * 50};
        screen.push_back(s);
        const Vector3 l = rect->InverseTransformPoint({s.x, s.y, rect->position().z});
        local.push_back({l.x, l.y});
    }
    int agree = 0;
    for (size_t i = 0; i < screen.size(); ++i)
        agree += button->IsRaycastLocationValid(screen[i], nullptr) == PlainEvenOdd(collider->points, local[i]);
    if (agree != int(screen.size()))
        state.SkipWithError("the button and the plain loop disagree");

    double ours = 0, floor = 0;
    bool first = false;
    size_t q = 0;
    for (auto _ : state)
    {
        const size_t i = q++ % screen.size();
        first = !first;
        auto a = [&] { benchmark::DoNotOptimize(button->IsRaycastLocationValid(screen[i], nullptr)); };
        auto b = [&] { benchmark::DoNotOptimize(PlainEvenOdd(collider->points, local[i])); };
        auto t0 = Clock::now();
        first ? a() : b();
        auto t1 = Clock::now();
        first ? b() : a();
        auto t2 = Clock::now();
        (first ? ours : floor) += Ns(t0, t1);
        (first ? floor : ours) += Ns(t1, t2);
    }
    const double iters = double(state.iterations());
    state.counters["ns_per_query"] = ours / iters;
    state.counters["floor_ns_per_query"] = floor / iters;
    state.counters["ratio_to_floor"] = floor > 0 ? ours / floor : 0;
    Debug::SetStderrEnabled(true);
}

} // namespace

BENCHMARK(BM_PolygonButton10000Points)->Unit(benchmark::kMicrosecond);
