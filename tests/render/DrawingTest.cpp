/*
 * Tests DrawRenderers: which renderers are drawn, in what order, what is logged and which pixels
 * are filled. DrawRig sets up an engine, a camera and a feature with one LambdaPass; a test adds
 * quads, assigns the pass's run function and calls Frame(), which steps the engine and so runs
 * that function. Results are read afterwards from the frame's command log, through log() or
 * Drawn(), or from the camera's target texture. The run function has to be set before the first
 * Frame(), since LambdaPass calls it without checking for an empty one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "render/Camera.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/RenderPass.h"
#include "render/RenderTexture.h"
#include "render/RenderWorld.h"
#include "render/Shader.h"

using namespace engine;

namespace {

struct LambdaPass : RenderPass
{
    // Stays assigned between frames. Whatever it captures by reference must still be alive at the
    // next Frame().
    std::function<void(RenderContext&, RenderingData&)> run;
    void Execute(RenderContext& c, RenderingData& d) override { run(c, d); }
};

struct LambdaFeature : RendererFeature
{
    // One pass object for the feature's whole life, so replacing its run function is enough to
    // change what the next frame draws.
    std::shared_ptr<LambdaPass> pass = std::make_shared<LambdaPass>();
    void Create() override {}
    void AddRenderPasses(ScriptableRenderer& r, RenderingData&) override { r.EnqueuePass(pass); }
};

// A camera at z = -10 looking along +z onto a 16x8 target, with one pass that draws.
struct DrawRig
{
    // Declared first so that it is built before the other members and destroyed after them; the
    // constructor body creates objects and shaders that need it.
    Engine engine;
    std::shared_ptr<Camera> camera;
    std::shared_ptr<LambdaFeature> feature = std::make_shared<LambdaFeature>();
    std::shared_ptr<Shader> shader; // passes "A" (queue 2000, fills _Color) and "B" (queue 3000)
    std::shared_ptr<Shader> overrideShader;

    DrawRig()
    {
        auto go = GameObject::Create("cam");
        go->transform()->set_position({0, 0, -10});
        camera = go->AddComponent<Camera>();
        camera->set_targetTexture(std::make_shared<RenderTexture>(16, 8));
        camera->clearFlags = CameraClearFlags::SolidColor;
        // Transparent black, so a pixel that no quad touched reads as 0, 0, 0, 0.
        camera->backgroundColor = {0, 0, 0, 0};
        camera->renderer = std::make_shared<RendererAsset>();
        camera->renderer->AddFeature(feature);
        const int color = Shader::PropertyToID("_Color");
        // The id is captured by value because the kernel lives on in the shader after this
        // constructor has returned.
        auto fill = [color](const KernelContext& k) { return k.material->GetColor(color); };
        shader = Shader::Register("Test/Draw", {{"_Color", ShaderPropertyType::Color}},
            {ShaderPass{"A", 2000, fill}, ShaderPass{"B", 3000, fill}});
        // Pass 0 has no kernel and pass 1 fills blue; tests use index 1 to show that a chosen pass
        // of the override is used.
        overrideShader = Shader::Register("Test/Override", {},
            {ShaderPass{"X", 2000, nullptr}, ShaderPass{"Y", 2000, [](const KernelContext&) {
                 return Color{0, 0, 1, 1};
             }}});
    }

    // A quad from (x, y) to (x + w, y + h) at depth z, on `layer`.
    std::shared_ptr<MeshRenderer> Quad(const char* name, float x, float y, float w, float h, float z = 0,
        int layer = 0, Color c = {1, 0, 0, 1})
    {
        auto go = GameObject::Create(name);
        go->layer = layer;
        go->transform()->set_position({x, y, z});
        auto r = go->AddComponent<MeshRenderer>();
        r->mesh = std::make_shared<Mesh>();
        r->mesh->set_vertices({{0, 0, 0}, {0, h, 0}, {w, h, 0}, {w, 0, 0}});
        // Two triangles sharing the diagonal from corner 0 to corner 2.
        r->mesh->set_triangles({0, 1, 2, 0, 2, 3});
        // A new material per quad, so that its colour or a later change does not affect the
        // others.
        auto m = std::make_shared<Material>(shader);
        m->SetColor(Shader::PropertyToID("_Color"), c);
        r->set_sharedMaterial(m);
        return r;
    }

    void Frame() { engine.Step(0.016f); }
    // The span does not own the records. Read it before stepping another frame.
    std::span<const RenderCommandRecord> log() { return RenderWorld::Current().lastFrame(); }

    // The drawn renderers' names with the pass drawn, "name:pass", in order.
    std::string Drawn()
    {
        std::string out;
        for (const auto& r : log())
            if (r.kind == RenderCommandKind::DrawRenderer)
            {
                std::string name = "?";
                // A record carries just the renderer's instance id, so the name is looked up among
                // the world's mesh renderers; an id found nowhere prints as "?".
                for (auto* mr : RenderWorld::Current().meshRenderers)
                    if (mr->GetInstanceID() == r.renderer)
                        name = mr->gameObject()->name();
                out += (out.empty() ? "" : " ") + name + ":" + std::to_string(r.pass);
            }
        return out;
    }
};

// Tags fill the slots from 0 in the order given, and that order decides the pass order within a
// renderer: {"B", "A"} draws l0:1 before l0:0.
DrawingSettings Tags(std::initializer_list<const char*> tags, SortingCriteria criteria = SortingCriteria::CommonOpaque)
{
    DrawingSettings s;
    s.sortingSettings.criteria = criteria;
    int i = 0;
    for (const char* t : tags)
        s.SetShaderPassName(i++, ShaderTagId(t));
    return s;
}

// One frame drawing every renderer's pass "A" sorted by `criteria`: what was drawn.
std::string DrawnSorted(DrawRig& rig, SortingCriteria criteria)
{
    auto settings = Tags({"A"}, criteria);
    // Settings are captured by value, since the function stays in the pass after this call has
    // returned.
    rig.feature->pass->run = [settings](RenderContext& ctx, RenderingData& d) {
        ctx.DrawRenderers(*d.cullResults, settings, FilteringSettings(RenderQueueRange::all()));
    };
    rig.Frame();
    return rig.Drawn();
}

} // namespace

TEST(DrawRenderers, CullingAndFilteringChooseTheRenderers)
{
    DrawRig rig;
    // The names give the layer number. The rendering layer masks differ too: a filter mask of 2
    // accepts l3 (2 & 2) and l5 (3 & 2), but not l0 with its default mask.
    rig.Quad("l0", 0, 0, 1, 1, 0, 0);
    rig.Quad("l3", 0, 0, 1, 1, 0, 3)->renderingLayerMask = 2;
    rig.Quad("l5", 0, 0, 1, 1, 0, 5)->renderingLayerMask = 3;
    // Shares layer 0 with l0 but is disabled, so it must not turn up in any expected string.
    rig.Quad("off", 0, 0, 1, 1, 0, 0)->set_enabled(false);
    struct Case
    {
        // Bits by layer number, applied by the camera's culling before the filter sees a renderer:
        // 1 << 3 | 1 << 5 keeps l3 and l5. 0 keeps nothing.
        int cullingMask;
        // Queue range, then layer mask, then rendering layer mask. The range is tested per pass:
        // opaque keeps "A" at queue 2000 and transparent keeps "B" at 3000, so the same quad is
        // drawn with a different pass.
        FilteringSettings filter;
        std::initializer_list<const char*> tags;
        const char* drawn;
    } cases[] = {
        {-1, FilteringSettings(RenderQueueRange::all()), {"A"}, "l0:0 l3:0 l5:0"},
        {-1, FilteringSettings(RenderQueueRange::all()), {"B", "A"}, "l0:1 l0:0 l3:1 l3:0 l5:1 l5:0"},
        {1 << 3 | 1 << 5, FilteringSettings(RenderQueueRange::all()), {"A"}, "l3:0 l5:0"},
        {-1, FilteringSettings(RenderQueueRange::all(), 1 << 0 | 1 << 5), {"A"}, "l0:0 l5:0"},
        {-1, FilteringSettings(RenderQueueRange::all(), -1, 2), {"A"}, "l3:0 l5:0"},
        {-1, FilteringSettings(RenderQueueRange::opaque()), {"A", "B"}, "l0:0 l3:0 l5:0"},
        {-1, FilteringSettings(RenderQueueRange::transparent()), {"A", "B"}, "l0:1 l3:1 l5:1"},
        {0, FilteringSettings(RenderQueueRange::all()), {"A"}, ""},
        {-1, FilteringSettings(RenderQueueRange::all(), 0), {"A"}, ""},
        {-1, FilteringSettings(RenderQueueRange::all()), {"Nope"}, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.drawn);
        rig.camera->cullingMask = c.cullingMask;
        auto settings = Tags(c.tags);
        auto filter = c.filter;
        // settings and filter are locals of this iteration. Capturing them by reference works
        // because Frame() runs before the iteration ends and the next one replaces the function.
        rig.feature->pass->run = [&](RenderContext& ctx, RenderingData& d) {
            // ASSERT_TRUE leaves just this lambda, so the frame goes on and the comparison below
            // is still made.
            ASSERT_TRUE(d.cullResults);
            ctx.DrawRenderers(*d.cullResults, settings, filter);
        };
        rig.Frame();
        EXPECT_EQ(rig.Drawn(), c.drawn);
    }
}

TEST(DrawRenderers, OpaqueFrontToBackTransparentByLayerOrderQueueThenBackToFront)
{
    DrawRig rig;
    // With the camera at z = -10 the distances are 19 for far, 11 for near and 15 for mid. They
    // are created out of depth order so that an unsorted draw looks different from either sorted
    // one.
    auto far = rig.Quad("far", 0, 0, 1, 1, 9);
    auto near = rig.Quad("near", 0, 0, 1, 1, 1);
    auto mid = rig.Quad("mid", 0, 0, 1, 1, 5);
    auto run = [&](SortingCriteria criteria) { return DrawnSorted(rig, criteria); };
    EXPECT_EQ(run(SortingCriteria::CommonOpaque), "near:0 mid:0 far:0");
    EXPECT_EQ(run(SortingCriteria::CommonTransparent), "far:0 mid:0 near:0");
    EXPECT_EQ(run(SortingCriteria::None), "far:0 near:0 mid:0"); // culling order
    // Sorting layer first, then order, then the render queue, before distance.
    near->sortingLayerID = -1;
    // near leads through its lower sorting layer. Then mid (order 0) precedes far (order 2),
    // although far is more distant.
    far->sortingOrder = 2;
    EXPECT_EQ(run(SortingCriteria::CommonTransparent), "near:0 mid:0 far:0");
    // The pass keeps the name "A", so the tag still matches, but its queue is 2450 instead of
    // 2000.
    auto late = std::make_shared<Material>(Shader::Register("Test/Late", {}, {ShaderPass{"A", 2450, nullptr}}));
    mid->set_sharedMaterial(late);
    // Sorting order is compared before the queue, so it must be equal again for queue 2000 to come
    // before 2450.
    far->sortingOrder = 0;
    EXPECT_EQ(run(SortingCriteria::CommonTransparent), "near:0 far:0 mid:0");
}

// Many renderers (past the few an insertion sort handles) in shuffled depths with ties: the
// order is the same total order, ties kept in culling order.
TEST(DrawRenderers, ManyRenderersSortAsFew)
{
    DrawRig rig;
    struct Placed
    {
        std::string name;
        int depth, sortingOrder;
    };
    std::vector<Placed> placed;
    // A fixed seed gives the same scene on every run. The arithmetic is unsigned, so its overflow
    // wraps and is well defined.
    uint32_t seed = 7;
    for (int i = 0; i < 70; ++i)
    {
        seed = seed * 1103515245u + 12345u;
        // The shifts leave values that fit a non-negative int, so the remainders are 0 to 8 and 0
        // to 2. That makes 27 combinations for 70 quads, which guarantees ties.
        Placed p{"r" + std::to_string(i), int(seed >> 16) % 9, int(seed >> 8) % 3};
        rig.Quad(p.name.c_str(), 0, 0, 1, 1, float(p.depth))->sortingOrder = p.sortingOrder;
        placed.push_back(p);
    }
    auto run = [&](SortingCriteria criteria) { return DrawnSorted(rig, criteria); };
    auto expected = [&](auto less) {
        auto sorted = placed;
        // placed is in creation order, the same as culling order, and a stable sort keeps it for
        // ties.
        std::stable_sort(sorted.begin(), sorted.end(), less);
        std::string out;
        for (const auto& p : sorted)
            out += (out.empty() ? "" : " ") + p.name + ":0";
        return out;
    };
    // The opaque order compares depth alone, although the quads have different sorting orders.
    EXPECT_EQ(run(SortingCriteria::CommonOpaque),
        expected([](const Placed& a, const Placed& b) { return a.depth < b.depth; }));
    // Lower sorting order first; within the same order, the farther quad first.
    EXPECT_EQ(run(SortingCriteria::CommonTransparent), expected([](const Placed& a, const Placed& b) {
        return a.sortingOrder != b.sortingOrder ? a.sortingOrder < b.sortingOrder : a.depth > b.depth;
    }));
}

TEST(DrawRenderers, LogRecordsSettingsStateBlockAndEachPassDrawn)
{
    DrawRig rig;
    auto q = rig.Quad("q", 2, 1, 3, 2);
    auto over = std::make_shared<Material>(rig.overrideShader);
    DrawingSettings settings = Tags({"A", "B"}, SortingCriteria::CommonTransparent);
    // The override replaces the material and pass that are drawn, but the renderer's own shader
    // still decides which tags and queues match.
    settings.overrideMaterial = over;
    settings.overrideMaterialPassIndex = 1;
    RenderStateBlock state(RenderStateMask::Depth | RenderStateMask::Stencil);
    state.depthState = {false, CompareFunction::Greater};
    state.stencilReference = 7;
    state.stencilState = StencilState::defaultValue();
    state.stencilState.SetCompareFunction(CompareFunction::Equal);
    state.stencilState.SetPassOperation(StencilOp::Replace);
    state.stencilState.SetFailOperation(StencilOp::Zero);
    state.stencilState.SetZFailOperation(StencilOp::Invert);
    rig.feature->pass->run = [&](RenderContext& ctx, RenderingData& d) {
        ctx.DrawRenderers(*d.cullResults, settings, FilteringSettings(RenderQueueRange::opaque(), 1, 1), state);
    };
    rig.Frame();
    std::vector<RenderCommandRecord> draw;
    // Selects by enum range, so the tag and state records have to lie between these two kinds. The
    // five records are the call itself, two tags, the state block and one drawn renderer.
    for (const auto& r : rig.log())
        if (r.kind >= RenderCommandKind::DrawRenderers && r.kind <= RenderCommandKind::DrawRenderer)
            draw.push_back(r);
    ASSERT_EQ(draw.size(), 5u);
    EXPECT_EQ(draw[0].kind, RenderCommandKind::DrawRenderers);
    EXPECT_EQ(draw[0].material, over->GetInstanceID());
    EXPECT_EQ(draw[0].pass, 1);
    EXPECT_EQ(draw[0].property, int(SortingCriteria::CommonTransparent));
    // Queue range 0 to 2500, then the number of tags, 2.
    EXPECT_EQ(draw[0].value, (Vector4{0, 2500, 2, 0}));
    EXPECT_EQ(draw[0].mask, 1u);
    EXPECT_EQ(draw[0].mask2, 1u);
    EXPECT_EQ(draw[0].dest.kind, TargetRef::Kind::CameraTarget);
    EXPECT_EQ(draw[1].property, Shader::PropertyToID("A"));
    EXPECT_EQ(draw[2].property, Shader::PropertyToID("B"));
    EXPECT_EQ(draw[3].kind, RenderCommandKind::RenderState);
    // 12 is the state mask (Depth | Stencil), 0 is depth writing off, 5 is the Greater comparison
    // and 7 is the stencil reference.
    EXPECT_EQ(draw[3].value, (Vector4{12, 0, 5, 7}));
    EXPECT_EQ(draw[3].pass, 1);
    // Argument order is compare, pass, fail, depth fail. Both masks hold the same packed value
    // because the setters above were not given a face.
    const uint32_t face = PackStencilFace(CompareFunction::Equal, StencilOp::Replace, StencilOp::Zero, StencilOp::Invert);
    EXPECT_EQ(draw[3].mask, face);
    EXPECT_EQ(draw[3].mask2, face);
    // Only pass "A" is in the opaque range; the override's pass 1 is drawn in its place.
    EXPECT_EQ(draw[4].kind, RenderCommandKind::DrawRenderer);
    EXPECT_EQ(draw[4].renderer, q->GetInstanceID());
    EXPECT_EQ(draw[4].material, over->GetInstanceID());
    EXPECT_EQ(draw[4].pass, 1);
    EXPECT_EQ(draw[4].property, Shader::PropertyToID("A"));
    // The quad's bounds as x, y, width and height.
    EXPECT_EQ(draw[4].value, (Vector4{2, 1, 3, 2}));
}

TEST(DrawRenderers, PixelsFillTheBoundsAndKernelsSampleGlobalTextures)
{
    DrawRig rig;
    // Must be on before the frame, as this test compares colours and not log records.
    RenderWorld::Current().executePixels = true;
    // Half-pixel edges: x 1.5..4.5 covers the centres of pixels 1, 2, 3 (the upper edge is
    // exclusive); y -1..1.2 pixel 0.
    rig.Quad("red", 1.5f, -1, 3, 2.2f, 0, 0, {1, 0, 0, 1});
    rig.Quad("green", 14, 6, 5, 5, 0, 0, {0, 1, 0, 1}); // clipped at the top right
    auto edge = std::make_shared<RenderTexture>(2, 1);
    edge->set_filterMode(FilterMode::Point);
    edge->SetPixel(0, 0, {0.25f, 0.5f, 0.75f, 1});
    edge->SetPixel(1, 0, {1, 1, 1, 1});
    const int edgeId = Shader::PropertyToID("_EdgeTex");
    // Set globally and not on the material, so the kernel's lookup has to fall back to the global
    // texture.
    Shader::SetGlobalTexture(edgeId, edge);
    auto reader = std::make_shared<Material>(Shader::Register("Test/ReadEdge", {{"_EdgeTex", ShaderPropertyType::Texture}},
        {ShaderPass{"E", 2000, [edgeId](const KernelContext& k) { return k.SampleTexture(edgeId, k.u, k.v); }}}));
    // Expected pixels use world x and y directly as target pixels: this quad covers x 0 to 3 and y
    // 6 to 7. u runs across the whole target, so pixel 3 samples 3.5 / 16 = 0.21875; across the
    // quad it would be 0.875 and hit the right texel.
    rig.Quad("reader", 0, 6, 4, 2)->set_sharedMaterial(reader);
    rig.feature->pass->run = [](RenderContext& ctx, RenderingData& d) {
        // The reader's pass is named "E", so both tags are needed to draw it along with the
        // coloured quads.
        DrawingSettings s = Tags({"A", "E"}, SortingCriteria::None);
        ctx.DrawRenderers(*d.cullResults, s, FilteringSettings(RenderQueueRange::opaque()));
    };
    rig.Frame();
    const RenderTexture& img = *rig.camera->targetTexture();
    auto at = [&](int x, int y) { return img.GetPixel(x, y); };
    const Color none{0, 0, 0, 0}, red{1, 0, 0, 1}, green{0, 1, 0, 1};
    EXPECT_EQ(at(0, 0), none);
    for (int x = 1; x <= 3; ++x)
        EXPECT_EQ(at(x, 0), red) << x;
    EXPECT_EQ(at(4, 0), none);
    EXPECT_EQ(at(2, 1), none);
    EXPECT_EQ(at(14, 6), green);
    EXPECT_EQ(at(15, 7), green);
    EXPECT_EQ(at(13, 6), none);
    // The reader covers x 0..3 of the 16-pixel row: u < 0.25 reads the edge texture's left texel.
    EXPECT_EQ(at(0, 6), (Color{0.25f, 0.5f, 0.75f, 1}));
    EXPECT_EQ(at(3, 7), (Color{0.25f, 0.5f, 0.75f, 1}));
    EXPECT_EQ(at(4, 7), none);
}
