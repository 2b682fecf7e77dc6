// UI costs beside their floors, each pair timed in the same iterations (in alternating order,
// so neither side always finds the caches warm):
//   raycast: the event system's hit test over 10,000 graphics / a plain loop testing the
//            point against the same 10,000 world rectangles held in an array;
//   fit:     UIMatchContentSize::CalculateSizeDelta over 10,000 children / a plain min/max
//            loop over the same children's corners;
//   layer:   UnityEngineObjectExtention::SetLayer over 100,000 objects / a plain recursive
//            walk setting the layer.
// Counters: ns per item for both sides and ratio_to_floor.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "Framework/Extension/UnityEngineObjectExtention.h"
#include "Framework/UI/UIMatchContentSize.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "ui/Canvas.h"
#include "ui/EventSystem.h"
#include "ui/Image.h"
#include "ui/LayoutRect.h"

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;

// Times engine operations against hand-written loops over the same scene data and reports both as
// cost per item. Each benchmark builds its scene once, ahead of the measured loop, then has Pair
// run both sides in every iteration and add their times to two running totals, which Report turns
// into counters. The order flag is flipped before each Pair call, so the floor leads in the first
// iteration and the engine side in the second. The Engine is declared before the object handles,
// so those are released before it is destroyed.
double Ns(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::nano>(b - a).count(); }

// The reading t1 both ends the first run and starts the second. The sums pick their totals with
// the same flag as the calls, so the two must change together or the engine's time would land in
// the floor's total.
template <class A, class B>
void Pair(bool oursFirst, double& ours, double& floor, A&& a, B&& b)
{
    auto t0 = Clock::now();
    if (oursFirst)
        a();
    else
        b();
    auto t1 = Clock::now();
    if (oursFirst)
        b();
    else
        a();
    auto t2 = Clock::now();
    (oursFirst ? ours : floor) += Ns(t0, t1);
    (oursFirst ? floor : ours) += Ns(t1, t2);
}

// A total of 2,000,000 ns over 20 iterations of 10,000 items gives 10 ns per item. The ratio can
// use the raw totals because both cover the same iterations; a zero floor reports 0 instead of
// dividing.
void Report(benchmark::State& state, double ours, double floor, double items)
{
    const double n = double(state.iterations()) * items;
    state.counters["ns_per_item"] = ours / n;
    state.counters["floor_ns_per_item"] = floor / n;
    state.counters["ratio_to_floor"] = floor > 0 ? ours / floor : 0;
}

// The parent may be null, as for the holder in the size benchmark. The transform is read only
// after LayoutRect is added, and position and size are set last so that parenting cannot alter
// them.
LayoutRect* AddRect(GameObject& go, Transform* parent, Vector2 pos, Vector2 size)
{
    go.AddComponent<LayoutRect>();
    auto* r = go.transform()->asLayoutRect();
    r->SetParent(parent, false);
    r->set_anchoredPosition(pos);
    r->set_sizeDelta(size);
    return r;
}

void BM_Raycast10000Graphics(benchmark::State& state)
{
    Debug::SetStderrEnabled(false);
    EngineConfig cfg;
    cfg.screenWidth = cfg.screenHeight = 1000;
    Engine eng(cfg);
    auto canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    auto events = GameObject::Create("Events")->AddComponent<EventSystem>();
    struct WorldRect
    {
        float x0, y0, x1, y1;
    };
    std::vector<WorldRect> rects;
    for (int i = 0; i < 10000; ++i)
    {
        auto go = GameObject::Create("g");
        // A 100 by 100 grid with a step of 10: i = 5050 is column 50, row 50, so pos is (5, 5).
        // Squares of side 8 leave gaps of 2 between neighbours.
        Vector2 pos{float(i % 100) * 10 - 495, float(i / 100) * 10 - 495};
        AddRect(*go, canvas->transform(), pos, {8, 8});
        go->AddComponent<Image>();
        // Adding 500, half the screen size set above, moves the origin from the centre to a
        // corner, and 4 is half a square's side: pos (5, 5) becomes 501 to 509 on both axes. A
        // different screen size needs different constants here.
        rects.push_back({pos.x + 500 - 4, pos.y + 500 - 4, pos.x + 500 + 4, pos.y + 500 + 4});
    }
    eng.Step();
    const Vector2 p{503, 503}; // inside exactly one
    double ours = 0, floor = 0;
    bool first = true;
    for (auto _ : state)
    {
        RaycastHit hit;
        int hits = 0;
        Pair(first = !first, ours, floor, [&] { benchmark::DoNotOptimize(hit = events->Raycast(p)); },
            [&] {
                for (auto& r : rects)
                    hits += p.x >= r.x0 && p.x <= r.x1 && p.y >= r.y0 && p.y <= r.y1;
                benchmark::DoNotOptimize(hits);
            });
        // Only the square spanning 501 to 509 contains 503, so any other count means the grid and
        // the array no longer describe the same scene.
        if (!hit.gameObject || hits != 1)
            state.SkipWithError("the point should hit exactly one graphic");
    }
    Report(state, ours, floor, 10000);
}

void BM_CalculateSizeDelta10000Children(benchmark::State& state)
{
    Debug::SetStderrEnabled(false);
    Engine eng;
    auto holder = GameObject::Create("holder");
    auto* target = AddRect(*holder, nullptr, {0, 0}, {100, 100});
    auto m = holder->AddComponent<tessary::UIMatchContentSize>();
    m->matchWidth = m->matchHeight = true;
    for (int i = 0; i < 10000; ++i)
    {
        auto go = GameObject::Create("c");
        AddRect(*go, target, {float(i % 97) * 3 - 100, float(i % 89) * 2 - 80}, {float(5 + i % 7), float(4 + i % 5)});
    }
    auto plain = [&] {
        // The bounds start inverted, so the first child replaces all four.
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        for (Transform* t : target->children())
        {
            // The cast is valid because each child of target was made by AddRect.
            auto* r = static_cast<LayoutRect*>(t);
            Rect rc = r->rect();
            Vector3 lp = r->localPosition();
            Vector2 pv = r->pivot();
            // The pivot offset turns a position into the lower corner: x 10, width 6 and pivot 0.5
            // give 7, and the right edge is 13.
            float lx = lp.x - pv.x * rc.width, ly = lp.y - pv.y * rc.height;
            x0 = std::min(x0, lx);
            y0 = std::min(y0, ly);
            x1 = std::max(x1, lx + rc.width);
            y1 = std::max(y1, ly + rc.height);
        }
        benchmark::DoNotOptimize(x0 + y0 + x1 + y1);
    };
    double ours = 0, floor = 0;
    bool first = true;
    for (auto _ : state)
        Pair(first = !first, ours, floor, [&] { benchmark::DoNotOptimize(m->CalculateSizeDelta()); }, plain);
    Report(state, ours, floor, 10000);
}

void Walk(Transform* t, int layer)
{
    t->gameObject()->layer = layer;
    for (auto* c : t->children())
        Walk(c, layer);
}

void BM_SetLayer100000Objects(benchmark::State& state)
{
    Debug::SetStderrEnabled(false);
    Engine eng;
    auto root = GameObject::Create("root");
    for (int i = 0; i < 100; ++i)
    {
        // Each branch and its 999 leaves make 1,000 objects, so 100 branches give the 100,000 that
        // Report divides by; the root is one extra.
        auto branch = GameObject::Create("b");
        branch->transform()->SetParent(root->transform(), false);
        for (int j = 0; j < 999; ++j)
            GameObject::Create("l")->transform()->SetParent(branch->transform(), false);
    }
    double ours = 0, floor = 0;
    int layer = 0;
    bool first = true;
    for (auto _ : state)
    {
        ++layer;
        // The two sides write neighbouring layers so that each pass changes the stored value: the
        // first iteration writes 2 then 1, the second 2 then 3. The mask keeps layers within 0 to
        // 31.
        Pair(first = !first, ours, floor,
            [&] { tessary::UnityEngineObjectExtention::SetLayer(root.get(), layer & 31); },
            [&] { Walk(root->transform(), (layer + 1) & 31); });
        benchmark::ClobberMemory();
    }
    Report(state, ours, floor, 100000);
}

} // namespace

// The library's own time column covers both sides of a pair; only the counters separate them.
BENCHMARK(BM_Raycast10000Graphics)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CalculateSizeDelta10000Children)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SetLayer100000Objects)->Unit(benchmark::kMillisecond);
