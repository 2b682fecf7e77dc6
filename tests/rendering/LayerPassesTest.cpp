// The layer-object pass and the outline: command order, textures, settings, pixels.
#include <gtest/gtest.h>

#include <set>

#include "PassRig.h"
#include "Rendering/RendererFeature/Outline/OutlineRendererFeature.h"
#include "Rendering/RendererFeature/RenderObjectsByLayer.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/Pixels.h"
#include "render/RenderTexture.h"

using namespace pass_test;
using tessary::OutlineRendererFeature;
using tessary::OutlineVolume;
using tessary::RenderObjectsByLayer;
using tessary::RenderObjectsPass;
using tessary::RenderQueueType;
using List = std::vector<std::string>;

namespace {

// At namespace scope so that kernels without captures can use the ids; such a lambda could not
// reach a local variable.
const int kColor = Shader::PropertyToID("_Color");
const int kEdgeTex = Shader::PropertyToID("_EdgeTex");

Color Fill(const KernelContext& k) { return k.material->GetColor(kColor); }

// The blit shaders and an object shader with the default tags, the outline's two tags and a
// transparent pass.
void RegisterShaders()
{
    Shader::Register("Tessary/TintBlit", {}, {ShaderPass{"", 2000, nullptr}});
    Shader::Register("Tessary/BlitTransparentBG", {}, {ShaderPass{"", 2000, nullptr}});
    // The order fixes the pass numbers seen in the logs: SRPDefaultUnlit is 0, OnlyThis 1,
    // UniversalForward 2, OutlineColor 3 and OutlineBlurH 4. Moving a pass changes the expected
    // "#3" and "#4" below.
    Shader::Register("Test/Object", {{"_Color", ShaderPropertyType::Color}},
        {ShaderPass{"SRPDefaultUnlit", 2000, Fill}, ShaderPass{"OnlyThis", 2000, Fill},
            ShaderPass{"UniversalForward", 3000, Fill}, ShaderPass{"OutlineColor", 2000, Fill},
            ShaderPass{"OutlineBlurH", 2000, nullptr}});
}

// Makes a w by h rectangle whose lower corner is at (x, y), with a material of its own. Callers
// may drop the returned pointer, as the object stays in the scene. The shader must be registered
// first because it is found by name.
std::shared_ptr<MeshRenderer> Quad(const char* name, float x, float y, float w, float h, int layer = 0,
    const char* shader = "Test/Object", Color c = {1, 1, 1, 1})
{
    auto go = GameObject::Create(name);
    go->layer = layer;
    go->transform()->set_position({x, y, 1});
    auto r = go->AddComponent<MeshRenderer>();
    r->mesh = std::make_shared<Mesh>();
    r->mesh->set_vertices({{0, 0, 0}, {0, h, 0}, {w, h, 0}, {w, 0, 0}});
    r->mesh->set_triangles({0, 1, 2, 0, 2, 3});
    auto m = std::make_shared<Material>(Shader::Find(shader));
    m->SetColor(kColor, c);
    r->set_sharedMaterial(m);
    return r;
}

// Returns a feature that is not yet on a camera, so a test can change more settings before the
// pass is built from them.
std::shared_ptr<RenderObjectsByLayer> LayerFeature(int downSample, int layerMask = 1 << 4)
{
    auto f = std::make_shared<RenderObjectsByLayer>();
    f->settings.downSample = downSample;
    f->settings.filterSettings.LayerMask = layerMask;
    return f;
}

// Each pass has its own texture name, so tests ask the pass for it, and ask again after Create()
// has built a new pass.
std::string LayerName(const RenderObjectsPass& p) { return Shader::PropertyName(p.layerRTId); }

bool Has(const List& l, const std::string& s) { return std::find(l.begin(), l.end(), s) != l.end(); }

// Matches only at the start of a line. With a trailing space, "DrawRenderer " counts single draws
// and leaves out "DrawRenderers".
int CountPrefix(const List& l, const std::string& prefix)
{
    int n = 0;
    for (const auto& s : l)
        n += s.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

} // namespace

TEST(RenderObjectsByLayer, BelowTwoDrawsStraightOntoTheCameraTargetWithTheOverrides)
{
    // 1, 0 and a negative divisor all take the direct path, so neither zero nor a negative value
    // reaches a division.
    for (int ds : {1, 0, -3})
    {
        SCOPED_TRACE(ds);
        PassRig rig(200, 100);
        RegisterShaders();
        Quad("chosen", 10, 10, 5, 5, 4);
        Quad("other layer", 10, 10, 5, 5, 2);
        auto f = LayerFeature(ds);
        // Override on, compare Greater, depth write off; the state record checked at the end shows
        // these with mask 4.
        f->settings.depthSetting = {true, CompareFunction::Greater, false};
        auto over = std::make_shared<Material>(Shader::Find("Test/Object"));
        f->settings.overrideMaterial = over;
        // The override replaces the shader pass but not the tag selection: the draw below is still
        // listed under SRPDefaultUnlit, yet runs pass 3.
        f->settings.overrideMaterialPassIndex = 3;
        rig.Add(f);
        rig.engine.Step(0.016f);
        const List all = rig.AllRecords();
        EXPECT_EQ(CountPrefix(all, "RenderObjectsByLayerFeature: GetTemporary"), 0);
        // One draw only: the quad on layer 2 is filtered out. UniversalForward is first in the tag
        // list, but its queue of 3000 lies outside the opaque range, so SRPDefaultUnlit supplies
        // the draw.
        EXPECT_EQ(rig.Between("RenderObjectsByLayerFeature"),
            (List{"BeginSample RenderObjectsByLayerFeature", "DrawRenderers C", "DrawShaderTag UniversalForward",
                "DrawShaderTag LightweightForward", "DrawShaderTag SRPDefaultUnlit", "RenderState 4",
                "DrawRenderer SRPDefaultUnlit>C#3", "EndSample RenderObjectsByLayerFeature"}));
        const auto& log = rig.world().lastFrame();
        auto drawn = std::find_if(log.begin(), log.end(),
            [](const RenderCommandRecord& r) { return r.kind == RenderCommandKind::DrawRenderer; });
        // Fatal, because the iterator is dereferenced on the next line.
        ASSERT_NE(drawn, log.end());
        EXPECT_EQ(drawn->material, over->GetInstanceID());
        auto state = std::find_if(log.begin(), log.end(),
            [](const RenderCommandRecord& r) { return r.kind == RenderCommandKind::RenderState; });
        EXPECT_EQ(state->value, (Vector4{4, 0, float(int(CompareFunction::Greater)), 0}));
        EXPECT_EQ(rig.world().Ledger().temporaries, 0);
    }
}

TEST(RenderObjectsByLayer, DownsampledLayerTextureOrderAndRelease)
{
    // Odd sizes show that the division rounds down: 1081 / 2 = 540 and 1921 / 2 = 960.
    PassRig rig(1081, 1921);
    RegisterShaders();
    Quad("chosen", 10, 10, 5, 5, 4);
    auto f = rig.Add(LayerFeature(2));
    const std::string layer = LayerName(*f->renderObjectsPass);
    EXPECT_EQ(layer.rfind("_layerRT", 0), 0u);
    rig.engine.Step(0.016f);
    const List all = rig.AllRecords();
    // Taken at the configure step, cleared before the pass runs, released at clean-up.
    EXPECT_TRUE(Has(all, "Camera: GetTemporary " + layer + " 540x960")) << ::testing::PrintToString(all);
    EXPECT_TRUE(Has(all, "Camera: SetRenderTarget " + layer));
    EXPECT_TRUE(Has(all, "Camera: Clear " + layer));
    EXPECT_TRUE(Has(all, "Camera: ReleaseTemporary " + layer));
    const auto& d = f->renderObjectsPass->layerDescriptor();
    EXPECT_EQ(d.colorFormat, RenderTextureFormat::ARGBHalf);
    EXPECT_EQ(d.msaaSamples, 1);
    EXPECT_EQ(d.depthBufferBits, 0);
    // Both kinds of record pack their data in a vector: the request holds width, height and the
    // format in its last component, the clear holds the colour, here fully transparent.
    for (const auto& r : rig.world().lastFrame())
    {
        if (r.kind == RenderCommandKind::GetTemporary && Shader::PropertyName(r.property) == layer)
        {
            EXPECT_EQ(r.value, (Vector4{540, 960, 0, float(int(RenderTextureFormat::ARGBHalf))}));
        }
        if (r.kind == RenderCommandKind::Clear && r.dest.kind == TargetRef::Kind::Temporary)
        {
            EXPECT_EQ(r.value, (Vector4{0, 0, 0, 0}));
        }
    }
    const int64_t bg = f->renderObjectsPass->blitTransparentBGMaterial()->GetInstanceID();
    const int64_t tint = f->renderObjectsPass->blitMaterial()->GetInstanceID();
    // The camera image goes into the layer texture first, the objects are drawn over it, and the
    // result is blitted back last. Either blit out of place would lose the background or the
    // objects.
    EXPECT_EQ(rig.Between("RenderObjectsByLayerFeature"),
        (List{"BeginSample RenderObjectsByLayerFeature", "Blit C>" + layer + "#-1", "DrawRenderers " + layer,
            "DrawShaderTag UniversalForward", "DrawShaderTag LightweightForward", "DrawShaderTag SRPDefaultUnlit",
            "RenderState 0", "DrawRenderer SRPDefaultUnlit>" + layer + "#0", "Blit " + layer + ">C#-1",
            "EndSample RenderObjectsByLayerFeature"}));
    std::vector<int64_t> blits;
    // Limited to the feature's own buffer, so a blit made by the camera does not get into the
    // list.
    for (const auto& r : rig.world().lastFrame())
        if (r.kind == RenderCommandKind::Blit && r.buffer == Shader::PropertyToID("RenderObjectsByLayerFeature"))
            blits.push_back(r.material);
    // The strings above do not say which material a blit used; the ids show the background
    // material going in and the tint material coming back.
    EXPECT_EQ(blits, (std::vector<int64_t>{bg, tint}));
    EXPECT_EQ(rig.world().Ledger().temporaries, 0);
    EXPECT_TRUE(rig.world().diagnostics().empty());

    // A divisor past the camera's size still gives a texture of 1 pixel a side, and depth
    // overrides stay in force on this path although the layer texture has no depth buffer.
    f->settings.downSample = 5000;
    f->settings.depthSetting.overrideDepthState = true;
    // Rebuilds the pass from the changed settings, so the texture name is read again afterwards.
    f->Create();
    const std::string again = LayerName(*f->renderObjectsPass);
    rig.engine.Step(0.016f);
    EXPECT_TRUE(Has(rig.AllRecords(), "Camera: GetTemporary " + again + " 1x1"));
    EXPECT_TRUE(Has(rig.Between("RenderObjectsByLayerFeature"), "RenderState 4"));
    EXPECT_EQ(rig.world().Ledger().temporaries, 0);

    // The path is chosen per frame.
    f->settings.downSample = 1;
    // No Create() between the change and this step: the divisor is read while the frame is set up,
    // not stored when the pass is built.
    rig.engine.Step(0.016f);
    EXPECT_EQ(CountPrefix(rig.AllRecords(), "Camera: GetTemporary"), 0);
    EXPECT_TRUE(Has(rig.Between("RenderObjectsByLayerFeature"), "DrawRenderers C"));
}

TEST(RenderObjectsByLayer, PassTagsQueuesSortingAndStateMasks)
{
    PassRig rig(100, 100);
    RegisterShaders();
    // An empty list falls back to the three default tags. A list with names replaces them and
    // keeps its order, as B before A shows.
    struct Tags
    {
        std::vector<std::string> names;
        List expected;
    } tags[] = {
        {{}, {"UniversalForward", "LightweightForward", "SRPDefaultUnlit"}},
        {{"OnlyThis"}, {"OnlyThis"}},
        {{"B", "A"}, {"B", "A"}},
    };
    for (const auto& t : tags)
    {
        RenderObjectsPass p("t", 300, &t.names, RenderQueueType::Opaque, 1, 1);
        List got;
        for (const auto& id : p.m_ShaderTagIdList)
            got.push_back(id.name());
        EXPECT_EQ(got, t.expected);
    }
    // The names come through a pointer, and null means the same as an empty list.
    RenderObjectsPass none("t", 300, nullptr, RenderQueueType::Opaque, 1, 1);
    EXPECT_EQ(none.m_ShaderTagIdList.size(), 3u);

    // The two masks differ, 5 and 6, so swapping the layer mask and the rendering layer mask would
    // be noticed.
    RenderObjectsPass opaque("t", 300, nullptr, RenderQueueType::Opaque, 5, 6);
    EXPECT_EQ(opaque.m_FilteringSettings.renderQueueRange, RenderQueueRange::opaque());
    EXPECT_EQ(opaque.m_FilteringSettings.layerMask, 5);
    EXPECT_EQ(opaque.m_FilteringSettings.renderingLayerMask, 6u);
    RenderObjectsPass transparent("t", 300, nullptr, RenderQueueType::Transparent, 5, 6);
    EXPECT_EQ(transparent.m_FilteringSettings.renderQueueRange, RenderQueueRange::transparent());

    // Depth contributes 4 and stencil 8, so both overrides together give 12 and neither gives 0.
    struct Mask
    {
        bool depth, stencil;
        int mask;
    } masks[] = {{false, false, 0}, {true, false, 4}, {false, true, 8}, {true, true, 12}};
    for (const auto& m : masks)
    {
        auto f = std::make_shared<RenderObjectsByLayer>();
        f->settings.depthSetting.overrideDepthState = m.depth;
        // Each operation is different, so putting the pass, fail or depth-fail value in the wrong
        // slot fails a check below.
        f->settings.stencilSettings = {m.stencil, 3, CompareFunction::NotEqual, StencilOp::Replace,
            StencilOp::Zero, StencilOp::IncrementWrap};
        f->Create();
        const RenderStateBlock& b = f->renderObjectsPass->m_RenderStateBlock;
        EXPECT_EQ(b.mask, m.mask);
        if (m.stencil)
        {
            const StencilState& s = b.stencilState;
            EXPECT_TRUE(s.enabled);
            EXPECT_EQ(b.stencilReference, 3);
            // One set of settings must fill both the front and the back faces, so the same four
            // checks run over each side.
            for (auto [c, pass, fail, z] : {std::tuple{s.compareFunctionFront, s.passOperationFront,
                                                s.failOperationFront, s.zFailOperationFront},
                     std::tuple{s.compareFunctionBack, s.passOperationBack, s.failOperationBack, s.zFailOperationBack}})
            {
                EXPECT_EQ(c, CompareFunction::NotEqual);
                EXPECT_EQ(pass, StencilOp::Replace);
                EXPECT_EQ(fail, StencilOp::Zero);
                EXPECT_EQ(z, StencilOp::IncrementWrap);
            }
        }
    }

    // Transparent: the draw logs the transparent range and sorts back to front.
    Quad("near", 0, 0, 2, 2, 4, "Test/Object")->transform()->set_position({0, 0, 1});
    Quad("far", 0, 0, 2, 2, 4, "Test/Object")->transform()->set_position({0, 0, 9});
    // Each row gives the queue type, the expected sorting, the lower end of the queue range and
    // the object drawn first: the far one for transparent, the near one for opaque.
    for (auto [type, criteria, lo, first] :
        {std::tuple{RenderQueueType::Transparent, SortingCriteria::CommonTransparent, 2501, "far"},
            std::tuple{RenderQueueType::Opaque, SortingCriteria::CommonOpaque, 0, "near"}})
    {
        auto f = LayerFeature(1);
        f->settings.filterSettings.RenderQueueType = type;
        // A new renderer asset for each round, so the feature of the previous round does not draw
        // as well.
        rig.camera->renderer = std::make_shared<RendererAsset>();
        rig.Add(f);
        rig.engine.Step(0.016f);
        std::string order;
        for (const auto& r : rig.world().lastFrame())
        {
            if (r.kind == RenderCommandKind::DrawRenderers)
            {
                EXPECT_EQ(r.property, int(criteria));
                EXPECT_EQ(r.value.x, float(lo));
            }
            // Only the first draw sets the name. The record holds an instance id, which is looked
            // up in the renderer list to get the object.
            if (r.kind == RenderCommandKind::DrawRenderer && order.empty())
                for (auto* mr : rig.world().meshRenderers)
                    if (mr->GetInstanceID() == r.renderer)
                        order = mr->gameObject()->name();
        }
        EXPECT_EQ(order, first);
    }
}

TEST(RenderObjectsByLayer, EachPassHasItsOwnLayerTextureAndMissingShadersCopyPlainly)
{
    PassRig rig(64, 64);
    RegisterShaders();
    auto a = rig.Add(LayerFeature(2));
    auto b = rig.Add(LayerFeature(2));
    EXPECT_NE(LayerName(*a->renderObjectsPass), LayerName(*b->renderObjectsPass));
    rig.engine.Step(0.016f);
    // A set, so two passes that shared a texture name would leave one entry instead of two.
    std::set<std::string> taken;
    for (const auto& r : rig.world().lastFrame())
        if (r.kind == RenderCommandKind::GetTemporary)
            taken.insert(Shader::PropertyName(r.property));
    EXPECT_EQ(taken.size(), 2u);
    EXPECT_TRUE(rig.world().diagnostics().empty());

    // Without the two blit shaders: one error per shader at the create step, plain copies.
    PassRig bare(64, 64);
    // The errors are expected, so they are kept off the console and output is turned back on right
    // after the capture.
    Debug::SetStderrEnabled(false);
    std::shared_ptr<RenderObjectsByLayer> f;
    {
        // The capture covers only the adding of the feature, which shows that the errors come at
        // creation and not from a frame.
        LogCapture log;
        f = bare.Add(LayerFeature(2));
        // Fatal, since the next lines read entries 0 and 1.
        ASSERT_EQ(log.count(LogType::Error), 2u);
        const auto lines = log.lines();
        EXPECT_NE(lines[0].message.find("Tessary/TintBlit"), std::string::npos);
        EXPECT_NE(lines[1].message.find("Tessary/BlitTransparentBG"), std::string::npos);
    }
    Debug::SetStderrEnabled(true);
    bare.engine.Step(0.016f);
    const std::string layer = LayerName(*f->renderObjectsPass);
    const List seq = bare.Between("RenderObjectsByLayerFeature");
    // No "#" part: without a material the blit is a plain copy, and the frame still completes in
    // both directions.
    EXPECT_TRUE(Has(seq, "Blit C>" + layer)) << ::testing::PrintToString(seq);
    EXPECT_TRUE(Has(seq, "Blit " + layer + ">C"));
}

TEST(RenderObjectsByLayer, DownsampledPixelsMatchAReference)
{
    PassRig rig(16, 8);
    RegisterShaders();
    // The background copy keeps the camera image at half alpha; the tint composites the
    // layer over the camera image where the layer is opaque.
    Shader::Register("Tessary/BlitTransparentBG", {}, {ShaderPass{"", 2000, [](const KernelContext& k) {
        // Background texels end up at alpha 0.5 and the object's at 1, so the 0.75 threshold in
        // the tint kernel can separate them.
        Color c = k.source->Sample(k.u, k.v);
        return Color{c.r, c.g, c.b, c.a * 0.5f};
    }}});
    Shader::Register("Tessary/TintBlit", {}, {ShaderPass{"", 2000, [](const KernelContext& k) {
        Color c = k.source->Sample(k.u, k.v);
        // Returning the destination leaves the camera pixel unchanged where the layer is mostly
        // background.
        return c.a > 0.75f ? c : k.dest;
    }}});
    // Needed because the test reads the image; the command log alone would not show any colours.
    rig.world().executePixels = true;
    rig.camera->backgroundColor = {0, 0, 1, 1};
    Quad("chosen", 2, 1, 3, 2, 4, "Test/Object", {1, 0, 0, 1});
    rig.Add(LayerFeature(2));
    rig.engine.Step(0.016f);

    // The reference: an 8x4 half-float layer, the camera image at half alpha, the object's
    // pixels (its bounds in layer pixels) red, then composited back bilinearly.
    RenderTexture layer(8, 4, 0, RenderTextureFormat::ARGBHalf);
    layer.set_filterMode(FilterMode::Bilinear);
    layer.Fill({0, 0, 1, 0.5f});
    // The object covers x 2 to 4 and y 1 to 2 of the layer texture: its size in pixels is not
    // divided by the downsampling.
    for (int y = 1; y < 3; ++y)
        for (int x = 2; x < 5; ++x)
            layer.SetPixel(x, y, {1, 0, 0, 1});
    Sampler s(layer);
    const RenderTexture& img = *rig.camera->colorTexture();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
        {
            // Samples at pixel centres. In row 4, x = 4 falls a quarter on background and three
            // quarters on red, giving alpha 0.25 * 0.5 + 0.75 = 0.875, so the layer wins. At x = 3
            // the alpha is 0.625 and the camera colour stays.
            const Color c = s.Sample((x + 0.5f) / 16, (y + 0.5f) / 8);
            const Color expected = c.a > 0.75f ? c : Color{0, 0, 1, 1};
            const Color got = img.GetPixel(x, y);
            EXPECT_NEAR(got.r, expected.r, 1e-3f) << x << "," << y;
            EXPECT_NEAR(got.b, expected.b, 1e-3f) << x << "," << y;
            EXPECT_NEAR(got.a, expected.a, 1e-3f) << x << "," << y;
        }
}

namespace {

// Adds an outline feature and its volume to the pass rig. The defaults satisfy each condition for
// the outline to run, so a test has to undo only the one it is about.
struct OutlineRig : PassRig
{
    std::shared_ptr<OutlineRendererFeature> feature;
    std::shared_ptr<OutlineVolume> volume;
    // Kept so that a test can destroy the volume before it steps the engine.
    std::shared_ptr<GameObject> volumeObject;

    OutlineRig(int w, int h, int downSample, bool on = true) : PassRig(w, h)
    {
        RegisterShaders();
        camera->postProcessing = true;
        auto f = std::make_shared<OutlineRendererFeature>();
        f->settings.filterSettings.LayerMask = 1 << 4;
        // The default rendering layer mask is 0 and selects no renderer, so a bit has to be set
        // for anything to be drawn.
        f->settings.filterSettings.RenderingLayerMask = 1;
        feature = Add(f);
        volumeObject = GameObject::Create("volume");
        auto v = volumeObject->AddComponent<Volume>();
        volume = v->profile()->Add<OutlineVolume>();
        volume->on->set_value(on);
        volume->downSample->set_value(downSample);
    }
};

} // namespace

TEST(Outline, DownsampledTextureBoundAsEdgeTexBeforeTheBlurDraw)
{
    OutlineRig rig(1280, 720, 2);
    Quad("outlined", 10, 10, 4, 4, 4);
    rig.engine.Step(0.016f);
    const List all = rig.AllRecords();
    // 1280x720 divided by 2. Unlike the layer feature, this texture has a fixed name, so the test
    // can spell it out.
    EXPECT_TRUE(Has(all, "Camera: GetTemporary _OutlineRT 640x360")) << ::testing::PrintToString(all);
    EXPECT_TRUE(Has(all, "Camera: Clear _OutlineRT"));
    EXPECT_TRUE(Has(all, "Camera: ReleaseTemporary _OutlineRT"));
    for (const auto& r : rig.world().lastFrame())
        if (r.kind == RenderCommandKind::GetTemporary)
        {
            EXPECT_EQ(r.value, (Vector4{640, 360, 0, float(int(RenderTextureFormat::Default))}));
        }
    // The buffer is not cleared after the "_EdgeTex" commands: they run again with the marker.
    EXPECT_EQ(rig.Between("OutlineRendererFeature"),
        (List{"BeginSample OutlineRendererFeature", "DrawRenderers _OutlineRT", "DrawShaderTag OutlineColor",
            "RenderState 0", "DrawRenderer OutlineColor>_OutlineRT#3", "SetGlobalTexture _EdgeTex=_OutlineRT",
            "SetRenderTarget C", "DrawRenderers C", "DrawShaderTag OutlineBlurH", "RenderState 0",
            "DrawRenderer OutlineBlurH>C#4", "SetGlobalTexture _EdgeTex=_OutlineRT", "SetRenderTarget C",
            "EndSample OutlineRendererFeature"}));
    EXPECT_EQ(rig.world().Ledger().temporaries, 0);
    EXPECT_TRUE(rig.world().diagnostics().empty());
}

// Each row switches off exactly one of the three conditions, so a pass that ignored that condition
// would be caught.
TEST(Outline, EnqueuesNothingWithoutPostProcessingVolumeOrOn)
{
    struct Case
    {
        const char* what;
        bool postProcessing, volume, on;
    } cases[] = {
        {"no post-processing", false, true, true},
        {"no volume", true, false, true},
        {"on false", true, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        OutlineRig rig(64, 64, 2, c.on);
        rig.camera->postProcessing = c.postProcessing;
        if (!c.volume)
            Object::DestroyImmediate(rig.volumeObject);
        Quad("outlined", 10, 10, 4, 4, 4);
        rig.engine.Step(0.016f);
        // Not even the sample markers may appear: the pass is left out altogether rather than run
        // without drawing.
        EXPECT_TRUE(rig.Records("OutlineRendererFeature").empty());
        EXPECT_EQ(CountPrefix(rig.AllRecords(), "Camera: GetTemporary"), 0);
    }
}

TEST(Outline, DivisorBelowOneCountsAsOneAndTheDefaultMaskDrawsNothing)
{
    {
        OutlineRig rig(100, 50, 2);
        // The whole parameter is replaced because a creation value can lie below the minimum, and
        // the divisor must then count as 1.
        rig.volume->downSample = std::make_shared<ClampedIntParameter>(0, 1, 16); // a creation value of 0
        rig.engine.Step(0.016f);
        EXPECT_TRUE(Has(rig.AllRecords(), "Camera: GetTemporary _OutlineRT 100x50"));
        // Above the maximum of 16 and not clamped to it: a divisor of 16 would give 6x3, while 500
        // divides to zero and is raised to 1x1.
        rig.volume->downSample = std::make_shared<ClampedIntParameter>(500, 1, 16);
        rig.engine.Step(0.016f);
        EXPECT_TRUE(Has(rig.AllRecords(), "Camera: GetTemporary _OutlineRT 1x1"));
    }
    OutlineRig rig(64, 64, 1);
    rig.feature->settings.filterSettings.RenderingLayerMask = 0; // the default
    // Rebuilds the pass so that it filters with the new mask.
    rig.feature->Create();
    Quad("outlined", 10, 10, 4, 4, 4);
    rig.engine.Step(0.016f);
    EXPECT_EQ(CountPrefix(rig.Between("OutlineRendererFeature"), "DrawRenderer "), 0);
    // Both draw calls, for the colour and the blur, are still issued; the mask merely leaves them
    // without a renderer.
    EXPECT_EQ(CountPrefix(rig.Between("OutlineRendererFeature"), "DrawRenderers"), 2);
}

TEST(Outline, PixelsMatchAReference)
{
    OutlineRig rig(16, 8, 2);
    rig.world().executePixels = true;
    rig.camera->backgroundColor = {0, 0, 0, 1};
    // The blur pass paints green where the edge texture has alpha, over its own bounds.
    Shader::Register("Test/Outlined", {{"_Color", ShaderPropertyType::Color}},
        {ShaderPass{"OutlineColor", 2000, Fill}, ShaderPass{"OutlineBlurH", 2000, [](const KernelContext& k) {
             const Color e = k.SampleTexture(kEdgeTex, k.u, k.v);
             return Color{0, e.a, 0, 1};
         }}});
    Quad("outlined", 2, 2, 4, 4, 4, "Test/Outlined", {1, 1, 1, 1});
    rig.engine.Step(0.016f);

    // "_OutlineRT" is 8x4, bilinear, 8-bit: the object's bounds fill pixels x 2..5, y 2..3.
    RenderTexture edge(8, 4, 0, RenderTextureFormat::Default);
    edge.set_filterMode(FilterMode::Bilinear);
    edge.Fill({0, 0, 0, 0});
    // The quad would reach y = 5, but the texture is only 4 high, so rows 2 and 3 are what remain
    // of it.
    for (int y = 2; y < 4; ++y)
        for (int x = 2; x < 6; ++x)
            edge.SetPixel(x, y, {1, 1, 1, 1});
    Sampler s(edge);
    const RenderTexture& img = *rig.camera->colorTexture();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
        {
            // On the full-size target the same bounds cover x and y from 2 to 5. Outside them the
            // blur pass does not run and the black background keeps green at 0.
            const bool inside = x >= 2 && x < 6 && y >= 2 && y < 6;
            // At x = 4, y = 4 the sample lies three quarters inside the filled texels on both
            // axes, so green is 0.75 * 0.75 = 0.5625. At x = 2 both neighbouring columns are empty
            // and it is 0.
            const float g = inside ? s.Sample((x + 0.5f) / 16, (y + 0.5f) / 8).a : 0.0f;
            EXPECT_NEAR(img.GetPixel(x, y).g, g, 1e-3f) << x << "," << y;
        }
}

TEST(LayerPasses, AuthoredInSceneFiles)
{
    // The scene names its components and features by type, so the types are registered before it
    // is loaded.
    Camera::RegisterType();
    Volume::RegisterType();
    RenderObjectsByLayer::RegisterType();
    OutlineVolume::RegisterType();
    OutlineRendererFeature::RegisterType();
    MeshRenderer::RegisterType();
    PassRig rig(200, 100);
    RegisterShaders();
    SceneManager::LoadScene("LayerPasses");
    Camera* cam = nullptr;
    // The rig has a camera of its own, so the authored one is picked out by its object's name.
    for (Camera* c : Camera::allCameras())
        if (c->gameObject()->name() == "Layer Camera")
            cam = c;
    ASSERT_TRUE(cam);
    ASSERT_EQ(cam->renderer->features().size(), 2u);
    // Features keep the order in which the scene lists them; the cast also proves the concrete
    // type at that position.
    auto layer = std::dynamic_pointer_cast<RenderObjectsByLayer>(cam->renderer->features()[0]);
    ASSERT_TRUE(layer);
    const auto& s = layer->settings;
    EXPECT_EQ(s.passTag, "Layer Objects");
    EXPECT_EQ(s.downSample, 2);
    EXPECT_EQ(s.Event, 450);
    EXPECT_EQ(s.filterSettings.RenderQueueType, RenderQueueType::Transparent);
    // 16 is 1 << 4, the bit of layer 4.
    EXPECT_EQ(s.filterSettings.LayerMask, 16);
    EXPECT_EQ(s.filterSettings.PassNames, (std::vector<std::string>{"UniversalForward"}));
    EXPECT_TRUE(s.overrideMaterial);
    EXPECT_EQ(s.overrideMaterialPassIndex, 1);
    // 12 is depth (4) plus stencil (8), so the file switches on both overrides.
    EXPECT_EQ(layer->renderObjectsPass->m_RenderStateBlock.mask, 12);
    EXPECT_EQ(layer->renderObjectsPass->m_RenderStateBlock.stencilReference, 2);
    EXPECT_EQ(layer->renderObjectsPass->m_RenderStateBlock.stencilState.passOperationBack, StencilOp::Replace);
    auto outline = std::dynamic_pointer_cast<OutlineRendererFeature>(cam->renderer->features()[1]);
    ASSERT_TRUE(outline);
    EXPECT_EQ(outline->settings.filterSettings.LayerMask, 16);
    EXPECT_EQ(outline->settings.filterSettings.RenderingLayerMask, 1u);
    EXPECT_EQ(outline->outlinePass->renderPassEvent, 300);
    // Exactly one renderer in the world, which makes the outline's two draws below one colour draw
    // and one blur draw of the same object.
    ASSERT_EQ(rig.world().meshRenderers.size(), 1u);
    rig.engine.Step(0.016f);
    // The authored pass tag doubles as the name of the sample, so the commands are looked up under
    // it instead of the default name.
    EXPECT_GT(CountPrefix(rig.Between("Layer Objects"), "DrawRenderer "), 0);
    EXPECT_EQ(CountPrefix(rig.Between("OutlineRendererFeature"), "DrawRenderer "), 2);

    const auto* type = RendererFeatureRegistry::Find("RenderObjectsByLayer");
    // One fault each: a fractional integer, an unknown enum name, two enum numbers out of range
    // and a pass name that is not a string.
    for (const char* bad : {R"({"downSample": 1.5})", R"({"filterSettings": {"RenderQueueType": "Both"}})",
             R"({"depthSetting": {"depthCompareFunction": 9}})", R"({"stencilSettings": {"passOperation": -1}})",
             R"({"filterSettings": {"PassNames": [1]}})"})
    {
        SCOPED_TRACE(bad);
        // A new feature for each case, so settings applied before a throw cannot carry over into
        // the next one.
        RenderObjectsByLayer f;
        EXPECT_THROW(type->applySettings(f, nlohmann::ordered_json::parse(bad)), std::invalid_argument);
    }
}
