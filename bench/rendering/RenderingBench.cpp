// A camera frame with both UI blur features at 8 and 8 (pixels off), and one with every
// renderer feature, each beside a plain loop that appends and walks as many command records; a bilinear 1080x1920 to 540x960 blit (pixels
// on) beside a hand-written bilinear loop. Allocations are counted through operator new.
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include "AllocationCounter.h"
#include "BenchSupport.h"
#include "Rendering/RendererFeature/CustomTimer.h"
#include "Rendering/RendererFeature/Grab.h"
#include "Rendering/RendererFeature/Outline/OutlineRendererFeature.h"
#include "Rendering/RendererFeature/RadialBlur/RadialBlurRendererFeature.h"
#include "Rendering/RendererFeature/RenderObjectsByLayer.h"
#include "render/Mesh.h"
#include "rendering/BlurRig.h"

namespace {

using namespace blur_test;

// Default constructible, because CameraFrame and RecordsPerFrame both create their rig as a plain
// `R rig;`. The constructor does all the warming up, so a caller can measure from the first frame
// it runs itself.
struct FrameRig : Rig
{
    FrameRig() : Rig(1080, 1920, kInPlace | kDual)
    {
        // Both counts are set before the engine steps, so the settling frames already do the work
        // that will be measured.
        volume->set_BlurTimes(8);
        volume->set_IteratorTimes(8);
        for (int i = 0; i < 3; ++i) // textures, pool and buffers settle
            engine.Step();
    }
};

// The records a settled rig's frame makes.
template <class R>
size_t RecordsPerFrame()
{
    // There is one static per rig type, filled on the first call. The benchmark library may call a
    // floor several times to choose an iteration count, and this way the rig is built for the
    // first of them only. The rig is destroyed when the lambda returns, so the floor runs with no
    // rig alive.
    static size_t n = [] {
        R rig;
        return rig.world().lastFrame().size();
    }();
    return n;
}

// Calls the world's render phase directly instead of engine.Step(), so the engine's step is part
// of the settling but not of the timed loop.
template <class R>
void CameraFrame(benchmark::State& state)
{
    R rig;
    auto& world = rig.world();
    // Taken after the rig has been built and settled, so its setup allocations stay out of the
    // count.
    size_t before = bench_support::Allocations();
    for (auto _ : state)
        world.RunRenderPhase();
    // An average: 5 allocations over 10 frames report 0.5, so a fraction means that some frames
    // allocated and others did not. The max keeps the divisor at 1 or more when no iteration ran.
    state.counters["allocationsPerFrame"] =
        double(bench_support::Allocations() - before) / double(std::max<int64_t>(1, state.iterations()));
    state.counters["records"] = double(world.lastFrame().size());
}

// The floor: appending and walking as many plain records as the frame logs.
void AppendAndWalk(benchmark::State& state, size_t n)
{
    std::vector<RenderCommandRecord> records;
    // Reserving once, together with clear() keeping the capacity, means that push_back never
    // reallocates in the timed loop.
    records.reserve(n);
    for (auto _ : state)
    {
        records.clear();
        for (size_t i = 0; i < n; ++i)
        {
            RenderCommandRecord r;
            r.kind = RenderCommandKind::Blit;
            // Small varying values keep the records from being identical. With n = 4 the passes
            // are 0, 1, 2, 0 and the ids 0 to 3, so the walk below sums to 3 + 6 = 9.
            r.buffer = int(i & 3);
            r.source.kind = TargetRef::Kind::Temporary;
            r.dest.id = int64_t(i);
            r.pass = int(i % 3);
            records.push_back(r);
        }
        int64_t sum = 0;
        for (const auto& r : records)
            sum += r.pass + r.dest.id;
        // Using the sum keeps the compiler from dropping the walk as dead code.
        benchmark::DoNotOptimize(sum);
    }
    state.counters["records"] = double(n);
}

void BM_CameraFrameBothBlursAt8And8(benchmark::State& state) { CameraFrame<FrameRig>(state); }
BENCHMARK(BM_CameraFrameBothBlursAt8And8);

void BM_Floor_AppendAndWalkCommandRecords(benchmark::State& state)
{
    // The argument is evaluated before AppendAndWalk starts its loop, so building a rig to count
    // the records is never timed.
    AppendAndWalk(state, RecordsPerFrame<FrameRig>());
}
BENCHMARK(BM_Floor_AppendAndWalkCommandRecords);

// Both blurs, the radial blur, the grab pass, the shader clock, the depth stand-ins, two
// layer-object passes (one down-sampled) and the outline over 16 mesh renderers.
struct AllFeaturesRig : Rig
{
    AllFeaturesRig() : Rig(1080, 1920, kInPlace | kDual)
    {
        volume->set_BlurTimes(8);
        volume->set_IteratorTimes(8);
        camera->postProcessing = true;
        auto radial = std::make_shared<tessary::RadialBlurRendererFeature>();
        radial->blurMaterial = std::make_shared<Material>(shader);
        camera->renderer->AddFeature(radial);
        camera->renderer->AddFeature(std::make_shared<tessary::Grab>());
        camera->renderer->AddFeature(std::make_shared<tessary::CustomTimer>());
        camera->renderer->AddFeature(std::make_shared<tessary::DepthCopy>());
        camera->renderer->AddFeature(std::make_shared<tessary::DepthOnly>());
        auto rb = volumeComponent->profile()->Add<tessary::RadialBlur>();
        rb->on = std::make_shared<BoolParameter>(true);
        rb->blurOffset = std::make_shared<ClampedFloatParameter>(0.05f, 0.0f, 0.1f);
        rb->iteration = std::make_shared<ClampedIntParameter>(10, 2, 20);

        Shader::Register("Tessary/TintBlit", {}, {ShaderPass{"", 2000, nullptr}});
        Shader::Register("Tessary/BlitTransparentBG", {}, {ShaderPass{"", 2000, nullptr}});
        // One shader serves all the objects. The transparent pass below selects "UniversalForward"
        // by name, so the two strings must stay equal.
        auto objects = Shader::Register("Bench/Objects", {},
            {ShaderPass{"SRPDefaultUnlit", 2000, nullptr}, ShaderPass{"UniversalForward", 3000, nullptr},
                ShaderPass{"OutlineColor", 2000, nullptr}, ShaderPass{"OutlineBlurH", 2000, nullptr}});
        for (int i = 0; i < 16; ++i)
        {
            auto go = GameObject::Create("object");
            // Even objects go to layer 3 and odd ones to layer 4, eight in each. The masks 1 << 3
            // and 1 << 4 below depend on this split.
            go->layer = 3 + i % 2;
            // Steps of 60 and 100 exceed the 50-unit quad, so no two quads overlap in x or y. The
            // last object starts at (900, 1500) and ends at (950, 1550).
            go->transform()->set_position({float(60 * i), float(100 * i), float(i % 5)});
            auto r = go->AddComponent<MeshRenderer>();
            // Each object has a mesh and a material of its own; only the shader is shared.
            r->mesh = std::make_shared<Mesh>();
            r->mesh->set_vertices({{0, 0, 0}, {0, 50, 0}, {50, 50, 0}, {50, 0, 0}});
            // Two triangles that share the diagonal from vertex 0 to vertex 2 form the quad.
            r->mesh->set_triangles({0, 1, 2, 0, 2, 3});
            r->set_sharedMaterial(std::make_shared<Material>(objects));
        }
        auto opaque = std::make_shared<tessary::RenderObjectsByLayer>();
        opaque->settings.downSample = 2;
        opaque->settings.filterSettings.LayerMask = 1 << 3;
        camera->renderer->AddFeature(opaque);
        auto transparent = std::make_shared<tessary::RenderObjectsByLayer>();
        // The braces fill the fields by position, so reordering the settings struct would change
        // the meaning of this line. 1 << 4 is 16, the bit of the odd objects' layer.
        transparent->settings.filterSettings = {tessary::RenderQueueType::Transparent, 1 << 4, 1, {"UniversalForward"}};
        camera->renderer->AddFeature(transparent);
        auto outline = std::make_shared<tessary::OutlineRendererFeature>();
        // -1 has all bits set, so the mask covers both layers and thus all 16 objects.
        outline->settings.filterSettings.LayerMask = -1;
        outline->settings.filterSettings.RenderingLayerMask = 1;
        camera->renderer->AddFeature(outline);
        auto ov = volumeComponent->profile()->Add<tessary::OutlineVolume>();
        ov->on->set_value(true);
        ov->downSample->set_value(2);
        // Stepping comes last, so the settling frames include every feature and object added
        // above.
        for (int i = 0; i < 3; ++i)
            engine.Step();
    }
};

void BM_CameraFrameEveryFeature(benchmark::State& state) { CameraFrame<AllFeaturesRig>(state); }
BENCHMARK(BM_CameraFrameEveryFeature);

void BM_Floor_AppendAndWalkEveryFeatureRecords(benchmark::State& state)
{
    AppendAndWalk(state, RecordsPerFrame<AllFeaturesRig>());
}
BENCHMARK(BM_Floor_AppendAndWalkEveryFeatureRecords);

// Gives both blits the same input. The red and green periods, 255 and 97, differ from each other
// and from the row width, so neighbouring rows differ. Pixel 300, for example, gets red 45/255 and
// green 9/97.
void Fill(std::vector<Color>& px)
{
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = {float(i % 255) / 255.0f, float(i % 97) / 97.0f, 0.5f, 1.0f};
}

void BM_BilinearBlit1080x1920To540x960(benchmark::State& state)
{
    Engine engine;
    auto& world = RenderWorld::Current();
    world.executePixels = true;
    world.logEnabled = false;
    auto src = std::make_shared<RenderTexture>(1080, 1920, 0, RenderTextureFormat::DefaultHDR, FilterMode::Bilinear);
    auto dst = std::make_shared<RenderTexture>(540, 960);
    Fill(src->WritablePixels());
    // The blit is recorded once and executed in each iteration, so the time covers execution and
    // not recording.
    CommandBuffer cmd("bench");
    cmd.Blit(RenderTargetIdentifier::Texture(src), RenderTargetIdentifier::Texture(dst));
    for (auto _ : state)
        CommandBuffer::ExecuteNow(cmd);
    benchmark::DoNotOptimize(dst->GetPixel(10, 10));
}
BENCHMARK(BM_BilinearBlit1080x1920To540x960)->Unit(benchmark::kMillisecond);

void BM_Floor_HandWrittenBilinear(benchmark::State& state)
{
    const int sw = 1080, sh = 1920, dw = 540, dh = 960;
    std::vector<Color> src(size_t(sw) * sh), dst(size_t(dw) * dh);
    Fill(src);
    for (auto _ : state)
    {
        for (int y = 0; y < dh; ++y)
        {
            // Maps the centre of an output row to source rows. At 2:1, y = 0 gives 0.5, which
            // blends rows 0 and 1 equally, and y = 959 gives 1918.5, which blends rows 1918 and
            // 1919.
            float fy = (float(y) + 0.5f) * float(sh) / float(dh) - 0.5f;
            // floor, unlike a plain cast, also rounds negative values down, which keeps ty between
            // 0 and 1 if the sizes are changed to an enlarging blit.
            int y0 = int(std::floor(fy));
            float ty = fy - float(y0);
            // Clamping repeats the edge row when a neighbour falls outside the image. At these
            // sizes no index does, but the cost of the check stays in the floor.
            int ya = std::clamp(y0, 0, sh - 1), yb = std::clamp(y0 + 1, 0, sh - 1);
            for (int x = 0; x < dw; ++x)
            {
                float fx = (float(x) + 0.5f) * float(sw) / float(dw) - 0.5f;
                int x0 = int(std::floor(fx));
                float tx = fx - float(x0);
                int xa = std::clamp(x0, 0, sw - 1), xb = std::clamp(x0 + 1, 0, sw - 1);
                const Color a = src[size_t(ya) * sw + xa], b = src[size_t(ya) * sw + xb];
                const Color c = src[size_t(yb) * sw + xa], d = src[size_t(yb) * sw + xb];
                // Blends along x in both rows, then along y between them. With tx = ty = 0.5 and
                // inputs 0, 1, 2, 3 the rows give 0.5 and 2.5, and the result is 1.5.
                auto mix = [&](float p, float q, float r, float s) {
                    float bottom = p + (q - p) * tx, top = r + (s - r) * tx;
                    return bottom + (top - bottom) * ty;
                };
                dst[size_t(y) * dw + x] = {mix(a.r, b.r, c.r, d.r), mix(a.g, b.g, c.g, d.g),
                    mix(a.b, b.b, c.b, d.b), mix(a.a, b.a, c.a, d.a)};
            }
        }
        benchmark::DoNotOptimize(dst.data());
    }
}
BENCHMARK(BM_Floor_HandWrittenBilinear)->Unit(benchmark::kMillisecond);

} // namespace
