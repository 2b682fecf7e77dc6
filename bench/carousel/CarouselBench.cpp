// Carousel costs beside their floors, each pair timed in the same iterations (in alternating
// order, so neither side always finds the caches warm):
//   drag:  one frame of a continuous drag (the pointer report, the recycling step, the
//          per-frame step with page tracking) over 10,000 cells / the same over 10 cells;
//          the work per frame should not grow with the row;
//   build: building 10,000 cells (copies, names, positions, the fill callback) / making
//          10,000 copies of the cell template under the same parent and holding them (each
//          side frees its previous batch inside its own run, as a rebuild does).
// Counters: ns per frame (drag) or per cell (build) for both sides and ratio_to_floor.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "Framework/UI/CarouselView.h"
#include "engine/Engine.h"
#include "engine/Instantiate.h"
#include "engine/Log.h"
#include "ui/Canvas.h"
#include "ui/LayoutRect.h"
#include "ui/Selectable.h"

namespace {

using namespace engine;
using tessary::CarouselView;
using Clock = std::chrono::steady_clock;

double Ns(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::nano>(b - a).count(); }

void Report(benchmark::State& state, double ours, double floor, double items)
{
    const double n = double(state.iterations()) * items;
    state.counters["ns_per_item"] = ours / n;
    state.counters["floor_ns_per_item"] = floor / n;
    state.counters["ratio_to_floor"] = floor > 0 ? ours / floor : 0;
}

std::shared_ptr<GameObject> Rect(const char* name, Transform* parent, Vector2 size)
{
    auto go = GameObject::Create(name);
    go->AddComponent<LayoutRect>();
    if (parent)
        go->transform()->SetParent(parent, false);
    static_cast<LayoutRect*>(go->transform())->set_sizeDelta(size);
    return go;
}

// A carousel of `count` cells 100 wide in a 500-wide view, built by its first frame.
struct Row
{
    std::shared_ptr<GameObject> view, content, prefab;
    std::shared_ptr<CarouselView> cv;
    PointerEvent pointer;
    float x = 0;
    int pages = 0, fills = 0;

    Row(Transform* canvas, int count)
    {
        view = Rect("view", canvas, {500, 200});
        content = Rect("content", view->transform(), {100, 100});
        prefab = Rect("cell", canvas, {100, 100});
        cv = view->AddComponent<CarouselView>();
        view->GetComponent<ScrollView>()->content =
            std::static_pointer_cast<LayoutRect>(content->transform()->shared_from_this());
        cv->itemCount = count;
        cv->cellPrefab = prefab;
        cv->onPageChanged = [this](int, LayoutRect*) { ++pages; };
        cv->onUpdateItem = [this](int, LayoutRect*) { ++fills; };
    }
    void Begin()
    {
        pointer.position = {0, 0};
        cv->OnBeginDrag(pointer);
    }
    // One frame of a drag 37 px to the right: the content follows, the view notifies, the
    // carousel steps.
    void Frame()
    {
        pointer.position.x += 37;
        cv->OnDrag(pointer);
        x += 37;
        static_cast<LayoutRect*>(content->transform())->set_anchoredPosition({x, 0});
        cv->OnViewScroll();
        cv->Update();
    }
};

void BM_CarouselDrag(benchmark::State& state)
{
    Debug::SetStderrEnabled(false);
    Engine eng;
    auto canvas = GameObject::Create("canvas");
    canvas->AddComponent<Canvas>();
    Row big(canvas->transform(), 10000), small(canvas->transform(), 10);
    eng.Step(); // both build
    big.Begin();
    small.Begin();
    double ours = 0, floor = 0;
    bool bigFirst = true;
    for (auto _ : state)
    {
        constexpr int kFrames = 64;
        auto t0 = Clock::now();
        for (int i = 0; i < kFrames; ++i)
            (bigFirst ? big : small).Frame();
        auto t1 = Clock::now();
        for (int i = 0; i < kFrames; ++i)
            (bigFirst ? small : big).Frame();
        auto t2 = Clock::now();
        (bigFirst ? ours : floor) += Ns(t0, t1) / kFrames;
        (bigFirst ? floor : ours) += Ns(t1, t2) / kFrames;
        bigFirst = !bigFirst;
    }
    benchmark::DoNotOptimize(big.pages + small.pages + big.fills + small.fills);
    Report(state, ours, floor, 1);
    state.counters["recycles_per_frame"] = double(big.fills - 10000) / (double(state.iterations()) * 64);
}
BENCHMARK(BM_CarouselDrag)->Unit(benchmark::kMicrosecond);

void BM_CarouselBuild(benchmark::State& state)
{
    Debug::SetStderrEnabled(false);
    Engine eng;
    auto canvas = GameObject::Create("canvas");
    canvas->AddComponent<Canvas>();
    constexpr int kCells = 10000;
    Row row(canvas->transform(), kCells);
    row.cv->onUpdateItem = nullptr;
    row.cv->onPageChanged = nullptr;
    eng.Step();
    auto* content = static_cast<LayoutRect*>(row.content->transform());
    auto clear = [&] {
        while (content->childCount() > 0)
            Object::DestroyImmediate(content->GetChild(content->childCount() - 1)->gameObject()->shared_from_this());
    };
    double ours = 0, floor = 0;
    bool oursFirst = true;
    std::vector<std::shared_ptr<GameObject>> held;
    for (auto _ : state)
    {
        for (int side = 0; side < 2; ++side)
        {
            state.PauseTiming();
            clear();
            state.ResumeTiming();
            const bool mine = (side == 0) == oursFirst;
            auto t0 = Clock::now();
            if (mine)
                row.cv->ReloadData();
            else
            {
                // Held until the next run replaces them, as the carousel holds its cells.
                std::vector<std::shared_ptr<GameObject>> copies;
                copies.reserve(kCells);
                for (int i = 0; i < kCells; ++i)
                    copies.push_back(Instantiate(row.prefab, content, false));
                held = std::move(copies);
            }
            auto t1 = Clock::now();
            (mine ? ours : floor) += Ns(t0, t1);
        }
        oursFirst = !oursFirst;
    }
    clear();
    Report(state, ours, floor, kCells);
}
BENCHMARK(BM_CarouselBuild)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
