// Rebuilding a 64-axis radar chart with its outline (the mesh fill into a kept vertex
// builder, and the graphic's whole rebuild into its canvas renderer) beside the floor: a
// plain loop filling the same vertex and index arrays from precomputed corners.
// Allocations after the first rebuild are counted through operator new.
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include "AllocationCounter.h"
#include "BenchSupport.h"
#include "Framework/UI/UIRadarDrawView.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "ui/Canvas.h"
#include "ui/CanvasRenderer.h"
#include "ui/LayoutRect.h"

namespace {

using namespace engine;
// Measures how long a radar chart's mesh takes to build at three levels: filling a vertex builder
// directly, rebuilding the whole graphic, and a hand-written loop producing a fan and outline.
// Each benchmark creates its own RadarRig, which sets up the canvas, axis points and percentages
// and steps the engine once before timing starts. The two view benchmarks do one unmeasured
// rebuild before reading the allocation counter, so growth of the kept buffers is left out. The
// floor reads its percentages back from the view and shares the rig's axis positions.
constexpr int kAxes = 64;

// Member order matters: the engine is constructed before the first GameObject is created, and it
// is destroyed after the handles declared below it.
struct RadarRig
{
    Engine engine;
    std::shared_ptr<GameObject> canvas = GameObject::Create("Canvas");
    std::shared_ptr<tessary::UIRadarDrawView> view;
    std::vector<Vector2> axes;

    RadarRig()
    {
        Debug::SetStderrEnabled(false);
        canvas->AddComponent<Canvas>();
        view = Rect("radar", {0, 0}, {400, 400})->AddComponent<tessary::UIRadarDrawView>();
        std::vector<std::shared_ptr<LayoutRect>> points;
        for (int i = 0; i < kAxes; ++i)
        {
            // Axes are spaced evenly on a circle of radius 200, half the view's side: i = 16 is a
            // quarter turn, about (0, 200).
            const float a = float(i) * 6.2831853f / kAxes;
            axes.push_back({200 * std::cos(a), 200 * std::sin(a)});
            points.push_back(RectPtr(Rect("axis", axes.back(), {1, 1})));
        }
        view->SetPoints(points);
        view->set_centerPoint(RectPtr(Rect("centre", {0, 0}, {1, 1})));
        // Percentages cycle through seven values from 0.2 to about 0.89, which makes the outline
        // uneven and keeps every corner away from the centre.
        for (int i = 0; i < kAxes; ++i)
            view->SetPercentage(i, 0.2f + 0.8f * float(i % 7) / 7.0f, false);
        engine.Step();
    }
    ~RadarRig() { Debug::SetStderrEnabled(true); }
    std::shared_ptr<GameObject> Rect(const char* name, Vector2 pos, Vector2 size)
    {
        auto go = GameObject::Create(name);
        go->AddComponent<LayoutRect>();
        go->transform()->SetParent(canvas->transform(), false);
        go->transform()->asLayoutRect()->set_anchoredPosition(pos);
        go->transform()->asLayoutRect()->set_sizeDelta(size);
        return go;
    }
    // The object must already have a LayoutRect, as those from Rect do. Using shared_from_this
    // joins the existing ownership; a new shared_ptr built from the raw pointer would delete the
    // component a second time.
    static std::shared_ptr<LayoutRect> RectPtr(const std::shared_ptr<GameObject>& go)
    {
        return std::static_pointer_cast<LayoutRect>(go->transform()->asLayoutRect()->shared_from_this());
    }
};

void BM_RadarMeshFill64(benchmark::State& state)
{
    RadarRig rig;
    // The builder lives outside the timed lambda so that its storage carries over from one fill to
    // the next.
    VertexBuilder vb;
    rig.view->PopulateMesh(vb); // the first rebuild grows the lists
    const size_t before = bench_support::Allocations();
    const double ns = bench_support::NsPerCall(state, [&] {
        rig.view->PopulateMesh(vb);
        benchmark::DoNotOptimize(vb.mesh().vertices.data());
    });
    state.counters["ns"] = ns;
    state.counters["vertices"] = double(vb.currentVertCount());
    // The divisor is at least 1, so a run without iterations cannot divide by zero.
    state.counters["allocationsPerRebuild"] =
        double(bench_support::Allocations() - before) / double(std::max<int64_t>(1, state.iterations()));
}
BENCHMARK(BM_RadarMeshFill64);

void BM_RadarGraphicRebuild64(benchmark::State& state)
{
    RadarRig rig;
    auto cr = rig.view->gameObject()->GetComponent<CanvasRenderer>();
    rig.view->SetVerticesDirty();
    rig.view->Rebuild();
    const size_t before = bench_support::Allocations();
    const double ns = bench_support::NsPerCall(state, [&] {
        // Marking the vertices dirty on every pass asks Rebuild for a new mesh each time, instead
        // of letting it find nothing to do.
        rig.view->SetVerticesDirty();
        rig.view->Rebuild();
        benchmark::DoNotOptimize(cr->mesh().vertices.data());
    });
    state.counters["ns"] = ns;
    state.counters["allocationsPerRebuild"] =
        double(bench_support::Allocations() - before) / double(std::max<int64_t>(1, state.iterations()));
}
BENCHMARK(BM_RadarGraphicRebuild64);

// The floor: the same fan and outline quads from corners computed in the loop.
void BM_RadarFloorLoop64(benchmark::State& state)
{
    RadarRig rig;
    std::vector<float> f(kAxes);
    for (int i = 0; i < kAxes; ++i)
        f[size_t(i)] = rig.view->GetPercentage(i);
    std::vector<UIVertex> verts;
    std::vector<int> indices;
    std::vector<Vector2> corners(kAxes);
    const Color32 fill{227, 255, 194, 128}, frame{255, 236, 195, 128};
    const double ns = bench_support::NsPerCall(state, [&] {
        // Clearing keeps the capacity, so later passes refill the same storage.
        verts.clear();
        indices.clear();
        for (int i = 0; i < kAxes; ++i)
            corners[size_t(i)] = rig.axes[size_t(i)] * f[size_t(i)];
        UIVertex v;
        v.color = fill;
        v.uv0 = {0.5f, 0.5f, 0, 0};
        verts.push_back(v);
        for (int i = 0; i < kAxes; ++i)
        {
            const Vector2 k = corners[size_t(i)];
            v.position = {k.x, k.y, 0};
            // Maps -200..200 to 0..1 across the 400-unit view: corner 0 is at (40, 0) with
            // percentage 0.2, giving uv (0.6, 0.5).
            v.uv0 = {(200 + k.x) / 400, (200 + k.y) / 400, 0, 0};
            verts.push_back(v);
        }
        // Vertex 0 is the centre and corners start at 1. The modulo closes the fan: k = 64 gives
        // triangle 0, 64, 1.
        for (int k = 1; k <= kAxes; ++k)
            indices.insert(indices.end(), {0, k, k % kAxes + 1});
        UIVertex q = {};
        q.normal = {0, 0, 0};
        q.tangent = {0, 0, 0, 0};
        q.color = frame;
        for (int i = 0; i < kAxes; ++i)
        {
            const Vector2 a = corners[size_t(i)], b = corners[size_t((i + 1) % kAxes)];
            const float dx = b.x - a.x, dy = b.y - a.y, len = std::sqrt(dx * dx + dy * dy);
            // This is the edge's unit normal, so each quad extends 1 unit to either side: an edge
            // from (0, 0) to (10, 0) has corners at y -1 and 1. Edges of almost no length get a
            // zero offset, which avoids dividing by a length near 0.
            const float ox = len > 1e-5f ? -dy / len : 0, oy = len > 1e-5f ? dx / len : 0;
            // The base index must be taken before the four corners are pushed. The totals come to
            // 1 + 64 + 64 * 4 = 321 vertices.
            const int s = int(verts.size());
            for (Vector2 p : {Vector2{a.x - ox, a.y - oy}, Vector2{a.x + ox, a.y + oy}, Vector2{b.x + ox, b.y + oy},
                     Vector2{b.x - ox, b.y - oy}})
            {
                q.position = {p.x, p.y, 0};
                verts.push_back(q);
            }
            indices.insert(indices.end(), {s, s + 1, s + 2, s + 2, s + 3, s});
        }
        benchmark::DoNotOptimize(verts.data());
        benchmark::DoNotOptimize(indices.data());
    });
    state.counters["ns"] = ns;
    state.counters["vertices"] = double(verts.size());
}
BENCHMARK(BM_RadarFloorLoop64);

} // namespace

// Defines main, so other sources linked into the same program must not define one.
BENCHMARK_MAIN();
