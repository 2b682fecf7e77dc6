// The UI mesh renderer's rebuild of a 100k-vertex mesh beside a plain loop doing the same
// work (copy the arrays, scale the vertices, recompute normals and bounds), and its late
// update copying animated values, with allocations counted through operator new.
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include "AllocationCounter.h"
#include "BenchSupport.h"
#include "Rendering/UIMeshRenderer.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/RenderWorld.h"
#include "render/Shader.h"
#include "ui/Canvas.h"
#include "ui/CanvasRenderer.h"
#include "ui/LayoutRect.h"

namespace {

using namespace engine;
using tessary::UIMeshRenderer;

// The grid has 316 x 316 cells, hence 199,712 triangles and 599,136 indices. It must be at least
// 2, since Grid divides by kSide - 1.
constexpr int kSide = 317; // 100,489 vertices

// Vertices are appended row by row, so the vertex at (x, y) has index y * kSide + x. The triangle
// loop relies on that order.
std::shared_ptr<Mesh> Grid()
{
    auto m = std::make_shared<Mesh>();
    std::vector<Vector3> v;
    std::vector<Vector2> uv;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
        {
            // x and y run from -1 to 1: column 0 gives -1, column 158 gives 0 and column 316 gives
            // 1. The small z steps, 0 to 0.06, tilt the faces so that the normals are not all
            // alike.
            v.push_back({float(x) / (kSide - 1) * 2 - 1, float(y) / (kSide - 1) * 2 - 1, 0.01f * float((x * y) % 7)});
            uv.push_back({float(x) / (kSide - 1), float(y) / (kSide - 1)});
        }
    std::vector<int> t;
    // Stops one row and one column early, because each cell also uses the next ones.
    for (int y = 0; y + 1 < kSide; ++y)
        for (int x = 0; x + 1 < kSide; ++x)
        {
            int i = y * kSide + x;
            // Both triangles wind the same way, so their normals face the same side. Cell 0 gives
            // 0, 1, 318 and 318, 317, 0.
            t.insert(t.end(), {i, i + 1, i + kSide + 1, i + kSide + 1, i + kSide, i});
        }
    m->set_vertices(std::move(v));
    m->set_uv(std::move(uv));
    m->set_triangles(std::move(t));
    return m;
}

// The engine is the first member, so it is constructed before the shader is registered and
// destroyed after the members that follow it.
struct Rig
{
    Engine engine;
    // The three property names must match the animatable list in the constructor and the block
    // filled by the late update benchmark.
    std::shared_ptr<Shader> shader = Shader::Register("Bench/UIMesh",
        {{"_Tint", ShaderPropertyType::Color}, {"_Amount", ShaderPropertyType::Float},
            {"_Offset", ShaderPropertyType::Vector}},
        {{}});
    std::shared_ptr<UIMeshRenderer> r;
    std::shared_ptr<MeshRenderer> meshRenderer;

    explicit Rig(std::shared_ptr<Mesh> mesh)
    {
        auto canvas = GameObject::Create("Canvas");
        canvas->AddComponent<LayoutRect>();
        canvas->AddComponent<Canvas>();
        auto go = GameObject::Create("m");
        // The object stays inactive until its mesh, material and property list are set, so the
        // renderer is never activated half configured.
        go->SetActive(false);
        // The floor below has the same 300 and 200 written into its scale; change them together.
        go->AddComponent<LayoutRect>()->set_sizeDelta({300, 200});
        go->transform()->SetParent(canvas->transform(), false);
        go->AddComponent<CanvasRenderer>();
        meshRenderer = go->AddComponent<MeshRenderer>();
        r = go->AddComponent<UIMeshRenderer>();
        r->mesh = std::move(mesh);
        r->Material = std::make_shared<Material>(shader);
        using P = UIMeshRenderer::AnimatableProperty;
        r->_animatableProperties = {P::Make("_Tint", P::Type::Color), P::Make("_Amount", P::Type::Float),
            P::Make("_Offset", P::Type::Vector)};
        go->SetActive(true);
    }
};

void BM_UIMeshRendererRebuild100k(benchmark::State& state)
{
    Rig rig(Grid());
    double ns = bench_support::NsPerCall(state, [&] { rig.r->RebuildMesh(); });
    state.counters["nsPerRebuild"] = ns;
    state.counters["vertices"] = double(rig.r->mesh->vertexCount());
}
BENCHMARK(BM_UIMeshRendererRebuild100k)->Unit(benchmark::kMillisecond);

// The same work written plainly over arrays: copy, scale, normals, bounds.
void BM_Floor_CopyScaleNormalsBounds100k(benchmark::State& state)
{
    auto src = Grid();
    // The vertices and uvs are only referenced here. The copies made inside the loop are part of
    // the work being timed.
    const auto& sv = src->vertices();
    const auto& suv = src->uv();
    const auto st = src->triangles();
    for (auto _ : state)
    {
        std::vector<Vector3> base(sv);
        std::vector<Vector2> uv(suv);
        std::vector<int> tri(st);
        const Bounds b = src->bounds();
        // Scales the mesh so that its upper edge lands on half the rectangle. The grid's edge is 0
        // + 1 on both axes, so sx = 150 and sy = 100, and x then runs from -150 to 150. An edge at
        // 0 would divide by zero.
        const float sx = 0.5f * 300 / (b.center.x + b.extents.x), sy = 0.5f * 200 / (b.center.y + b.extents.y);
        std::vector<Vector3> v(base.size());
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = {sx * base[i].x, sy * base[i].y, sx * base[i].z};
        std::vector<Vector3> n(v.size());
        for (size_t i = 0; i + 2 < tri.size(); i += 3)
        {
            const Vector3 a = v[size_t(tri[i])], c1 = v[size_t(tri[i + 1])], c2 = v[size_t(tri[i + 2])];
            // The cross product is left unnormalized: its length is twice the triangle's area, so
            // larger faces weigh more in the vertex normals.
            const Vector3 face = Vector3::Cross(c1 - a, c2 - a);
            // Adds the face to its three corners. An inner grid vertex collects six faces before
            // the normalizing loop.
            for (int k = 0; k < 3; ++k)
                n[size_t(tri[i + k])] = n[size_t(tri[i + k])] + face;
        }
        for (auto& x : n)
            x = x.normalized();
        // Starting from a real vertex instead of zero keeps the origin out of the box when the
        // mesh does not contain it. This needs at least one vertex.
        Vector3 lo = v.front(), hi = lo;
        for (const auto& p : v)
        {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
        benchmark::DoNotOptimize(n.data());
        benchmark::DoNotOptimize(lo);
        benchmark::DoNotOptimize(hi);
        benchmark::DoNotOptimize(uv.data());
    }
}
BENCHMARK(BM_Floor_CopyScaleNormalsBounds100k)->Unit(benchmark::kMillisecond);

void BM_UIMeshRendererLateUpdateCopy(benchmark::State& state)
{
    // A single triangle keeps the mesh cost small, so the per-call work on the properties
    // dominates.
    auto small = std::make_shared<Mesh>();
    small->set_vertices({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}});
    small->set_triangles({0, 1, 2});
    Rig rig(small);
    MaterialPropertyBlock block;
    block.SetColor("_Tint", {0.5f, 0.25f, 0, 1});
    block.SetFloat("_Amount", 0.5f);
    block.SetVector("_Offset", {1, 2, 3, 4});
    // The values are set on the MeshRenderer, while the loop calls LateUpdate on the
    // UIMeshRenderer beside it.
    rig.meshRenderer->SetPropertyBlock(block);
    auto& world = RenderWorld::Current();
    for (int i = 0; i < 3; ++i) // sizes the component's block, the material's slots and the log
    {
        rig.r->LateUpdate();
        world.EndFrameLog();
    }
    // Read after the warm-up calls, so one-time growth is not counted. The total covers both
    // LateUpdate and EndFrameLog.
    size_t before = bench_support::Allocations();
    for (auto _ : state)
    {
        rig.r->LateUpdate();
        world.EndFrameLog(); // as each frame closes its log
    }
    state.counters["allocationsPerCall"] =
        double(bench_support::Allocations() - before) / double(std::max<int64_t>(1, state.iterations()));
}
BENCHMARK(BM_UIMeshRendererLateUpdateCopy);

} // namespace

// Defines main, so it may appear only once in the executable.
BENCHMARK_MAIN();
