/*
 * Tests command buffers, the textures and buffers they borrow, pixel blits and the order in which
 * render passes run. Commands are recorded into a CommandBuffer and take effect when a
 * RenderContext or ExecuteNow runs it; the tests then read the outcome from RenderWorld's ledger,
 * diagnostics and command log, or from the textures. For the pass order test, ListFeature hands
 * ScriptedPass objects to the camera's renderer, and one engine.Step() carries them through
 * configure, execute and cleanup. Tests that compare pixels turn executePixels on first.
 */
#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "render/Camera.h"
#include "render/CommandBuffer.h"
#include "render/Material.h"
#include "render/Pixels.h"
#include "render/RenderPass.h"
#include "render/RenderWorld.h"
#include "render/Shader.h"

using namespace engine;

namespace {

int Id(const char* name) { return Shader::PropertyToID(name); }

// A pass whose steps run the given recorders.
struct ScriptedPass : RenderPass
{
    // An empty function is skipped, so a test sets just the steps it needs.
    std::function<void(CommandBuffer&)> configure, cleanup;
    std::function<void(RenderContext&)> execute;
    // Not owned. The vector it points to must live as long as frames are stepped with this pass.
    std::vector<std::string>* trace = nullptr;
    std::string name;
    // The size is traced as well as the name, so the trace shows which descriptor the renderer
    // passed in.
    void Configure(CommandBuffer& cmd, const RenderTextureDescriptor& d) override
    {
        if (trace)
            trace->push_back(name + " configure " + std::to_string(d.width) + "x" + std::to_string(d.height));
        if (configure)
            configure(cmd);
    }
    void Execute(RenderContext& c, RenderingData&) override
    {
        if (trace)
            trace->push_back(name + " execute");
        if (execute)
            execute(c);
    }
    void OnCameraCleanup(CommandBuffer& cmd) override
    {
        if (trace)
            trace->push_back(name + " cleanup");
        if (cleanup)
            cleanup(cmd);
    }
};

struct ListFeature : RendererFeature
{
    std::vector<std::shared_ptr<ScriptedPass>> passes;
    void Create() override {}
    void AddRenderPasses(ScriptableRenderer& r, RenderingData&) override
    {
        // The same pass objects are enqueued on every call, in vector order. That order decides
        // between passes with equal events.
        for (auto& p : passes)
            r.EnqueuePass(p);
    }
};

} // namespace

TEST(CommandBuffer, TemporariesAreHeldUntilTheExecutionEndsWithDiagnostics)
{
    Engine engine;
    auto& world = RenderWorld::Current();
    CommandBuffer cmd("diag");
    cmd.GetTemporaryRT(Id("_A"), 8, 8);
    cmd.GetTemporaryRT(Id("_A"), 8, 8); // double get
    cmd.ReleaseTemporaryRT(Id("_B"));   // never got
    cmd.Blit(RenderTargetIdentifier::Temporary(Id("_A")), RenderTargetIdentifier::Temporary(Id("_C")));
    {
        // The inner scope matters: temporaries still held go back to the pool when the context is
        // destroyed, so the ledger is read once inside the scope and once after it.
        RenderContext context(world, nullptr);
        context.ExecuteCommandBuffer(cmd);
        // Two gets of the same id leave one temporary held, not two.
        EXPECT_EQ(world.Ledger().temporaries, 1);
        EXPECT_EQ(world.Ledger().poolInUse, 1);
    }
    EXPECT_EQ(world.Ledger().temporaries, 0);
    EXPECT_EQ(world.Ledger().poolFree, 1); // the second get re-used the first's texture
    const auto& d = world.diagnostics();
    // ASSERT rather than EXPECT, because the lines below index the first three entries.
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0].kind, RenderDiagnosticKind::DoubleGet);
    EXPECT_EQ(d[1].kind, RenderDiagnosticKind::ReleaseUnheld);
    EXPECT_EQ(d[2].kind, RenderDiagnosticKind::StaleWrite);
    EXPECT_NE(d[2].text.find("_C"), std::string::npos);
    // The blit to _C has no texture to write to, so it is logged as a skipped write instead of a
    // draw.
    EXPECT_EQ(world.current().back().kind, RenderCommandKind::SkippedWrite);
    // Bad sizes, filters and formats throw while the command is being recorded; nothing has to be
    // executed for the error to appear.
    EXPECT_THROW(cmd.GetTemporaryRT(Id("_A"), 0, 8), std::invalid_argument);
    EXPECT_THROW(cmd.GetTemporaryRT(Id("_A"), 8, 16385), std::invalid_argument);
    EXPECT_THROW(cmd.GetTemporaryRT(Id("_A"), 8, 8, 0, FilterMode(3)), std::invalid_argument);
    EXPECT_THROW(cmd.GetTemporaryRT(Id("_A"), 8, 8, 0, FilterMode::Point, RenderTextureFormat(-1)),
        std::invalid_argument);
    EXPECT_THROW(cmd.GetTemporaryRT(Id("_A"), 8, 8, 0, FilterMode::Point, RenderTextureFormat(5)),
        std::invalid_argument);
}

TEST(CommandBuffer, PooledBuffersAreLentAndKeepTheirCapacity)
{
    Engine engine;
    auto a = CommandBuffer::Get("one");
    EXPECT_EQ(RenderWorld::Current().Ledger().buffersHeld, 1);
    a->SetGlobalFloat(Id("_X"), 1);
    CommandBuffer::Release(a);
    CommandBuffer::Release(a); // once only
    // The count stays at 0 after the second release; a release that counted twice would give -1.
    EXPECT_EQ(RenderWorld::Current().Ledger().buffersHeld, 0);
    auto b = CommandBuffer::Get("two");
    // a still holds a reference, so the address cannot have been freed and reused by chance: equal
    // pointers mean the pool lent the same object again.
    EXPECT_EQ(a, b);
    EXPECT_EQ(b->name(), "two");
    // The SetGlobalFloat recorded under the old name is gone when the buffer is lent again.
    EXPECT_EQ(b->sizeInCommands(), 0u);
    CommandBuffer alone("alone");
    // The buffer lives on the stack, so the deleter does nothing. It never came from the pool, and
    // releasing it leaves the count at 1, which is b.
    CommandBuffer::Release(std::shared_ptr<CommandBuffer>(&alone, [](CommandBuffer*) {}));
    EXPECT_EQ(RenderWorld::Current().Ledger().buffersHeld, 1);
}

TEST(CommandBuffer, PixelsBlitThroughPassesAndOntoTheirSource)
{
    Engine engine;
    RenderWorld::Current().executePixels = true;
    ShaderPass add;
    add.kernel = [](const KernelContext& k) {
        // Red is built from the source and blue from the destination, so the result shows
        // separately that both are read afresh in each pass.
        Color s = k.source ? k.source->Sample(k.u, k.v) : Color{0, 0, 0, 0};
        return Color{s.r + 0.25f, s.g, k.dest.b + 0.5f, 1};
    };
    auto mat = std::make_shared<Material>(Shader::Register("Test/Add", {}, {add, add}));
    // Point filtering makes each pixel read exactly its own texel: pixel 0 of 2 samples u = 0.25,
    // inside texel 0.
    auto tex = std::make_shared<RenderTexture>(2, 1, 0, RenderTextureFormat::ARGB32, FilterMode::Point);
    tex->SetPixel(0, 0, {0.1f, 0.2f, 0, 1});
    tex->SetPixel(1, 0, {0.3f, 0.4f, 0, 1});
    CommandBuffer cmd("self");
    // Every pass in turn onto its own source: each reads what the one before drew.
    cmd.Blit(RenderTargetIdentifier::Texture(tex), RenderTargetIdentifier::Texture(tex), mat, -1);
    CommandBuffer::ExecuteNow(cmd);
    // ARGB32 keeps 8 bits per channel, so a value is rounded to a multiple of 1/255 at every
    // store. Red is stored three times, by SetPixel and by two passes, hence the three nested
    // calls below.
    auto q = [](float v) { return std::round(v * 255.0f) / 255.0f; };
    EXPECT_FLOAT_EQ(tex->GetPixel(0, 0).r, q(q(q(0.1f) + 0.25f) + 0.25f));
    EXPECT_FLOAT_EQ(tex->GetPixel(1, 0).g, q(0.4f));
    // Traced: 0 + 0.5 is stored as 128/255, about 0.502; the second pass gives about 1.002, which
    // is clamped to 1.
    EXPECT_FLOAT_EQ(tex->GetPixel(1, 0).b, 1.0f); // two passes of +0.5 over the destination

    // Bilinear down-sampling of a 4x1 ramp to 2x1 reads between texel pairs.
    auto ramp = std::make_shared<RenderTexture>(4, 1, 0, RenderTextureFormat::DefaultHDR, FilterMode::Bilinear);
    // The ramp holds 0, 1, 2, 3. Values above 1 need a format that does not clamp, which is why it
    // is DefaultHDR.
    for (int x = 0; x < 4; ++x)
        ramp->SetPixel(x, 0, {float(x), 0, 0, 1});
    auto half = std::make_shared<RenderTexture>(2, 1);
    CommandBuffer down("down");
    down.Blit(RenderTargetIdentifier::Texture(ramp), RenderTargetIdentifier::Texture(half));
    CommandBuffer::ExecuteNow(down);
    // Pixel 0 samples u = 0.25, which is position 1.0 on the 4-texel row, midway between the
    // centres 0.5 and 1.5: (0 + 1) / 2 = 0.5. Pixel 1 samples u = 0.75 and gets (2 + 3) / 2 = 2.5.
    EXPECT_FLOAT_EQ(half->GetPixel(0, 0).r, 0.5f);
    EXPECT_FLOAT_EQ(half->GetPixel(1, 0).r, 2.5f);
    // Clamped edges: sampling past the border repeats the edge texel.
    Sampler s(*ramp);
    EXPECT_FLOAT_EQ(s.Sample(0.0f, 0.5f).r, 0.0f);
    EXPECT_FLOAT_EQ(s.Sample(1.0f, 0.5f).r, 3.0f);

    test_support::TempDir dir;
    EXPECT_TRUE(WritePng(*half, dir / "half.png"));
    // A PNG file starts with one non-text byte followed by the letters PNG, so the check skips the
    // first byte.
    EXPECT_EQ(test_support::ReadFile(dir / "half.png").substr(1, 3), "PNG");
    // A missing folder is neither created nor an exception; the call returns false.
    EXPECT_FALSE(WritePng(*half, dir / "missing/folder/x.png"));
}

TEST(RenderPhase, PassesSortStablyAndSeeTheDescriptor)
{
    Engine engine;
    std::vector<std::string> trace;
    auto cam = GameObject::Create("cam")->AddComponent<Camera>();
    cam->set_targetTexture(std::make_shared<RenderTexture>(40, 30));
    // The passes are given the scaled size: 40x30 * 0.5 = 20x15.
    cam->renderScale = 0.5f;
    cam->renderer = std::make_shared<RendererAsset>();
    auto feature = std::make_shared<ListFeature>();
    // Enqueued out of order on purpose. mid1 and mid2 share event 300 and must keep this order,
    // and "late" is passes[0], the one given the leaking configure below.
    for (auto [name, event] : {std::pair{"late", 550}, {"early", 0}, {"mid1", 300}, {"mid2", 300}})
    {
        auto p = std::make_shared<ScriptedPass>();
        p->name = name;
        p->renderPassEvent = event;
        p->trace = &trace;
        feature->passes.push_back(p);
    }
    // A pass that forgets to release its temporary is reported.
    feature->passes[0]->configure = [](CommandBuffer& c) { c.GetTemporaryRT(Id("_Leak"), 4, 4); };
    cam->renderer->AddFeature(feature);
    cam->onPostRender.Add([&](Camera&) { trace.push_back("post-render"); });
    engine.Step();
    // Configure and execute alternate pass by pass, while the cleanups wait until the last pass
    // has executed; the post-render callback follows them all.
    EXPECT_EQ(trace, (std::vector<std::string>{"early configure 20x15", "early execute",
                         "mid1 configure 20x15", "mid1 execute", "mid2 configure 20x15",
                         "mid2 execute", "late configure 20x15", "late execute", "early cleanup",
                         "mid1 cleanup", "mid2 cleanup", "late cleanup", "post-render"}));
    auto& world = RenderWorld::Current();
    ASSERT_EQ(world.diagnostics().size(), 1u);
    EXPECT_EQ(world.diagnostics()[0].kind, RenderDiagnosticKind::PassTemporaryLeft);
    EXPECT_EQ(world.Ledger().temporaries, 0); // the camera frame's end returned it
}

TEST(RenderPhase, LogIsSwitchableWithItsCapacity)
{
    Engine engine;
    auto& world = RenderWorld::Current();
    auto cam = GameObject::Create("cam")->AddComponent<Camera>();
    engine.Step();
    const size_t perFrame = world.lastFrame().size(); // clear and copy to the screen image
    EXPECT_GE(perFrame, 2u);
    world.SetLogCapacity(1);
    engine.Step();
    EXPECT_EQ(world.lastFrame().size(), 1u);
    // Records that do not fit are still counted, so kept plus dropped equals a full frame.
    EXPECT_EQ(world.droppedRecords(), perFrame - 1);
    // Room is restored first, so the empty log below comes from logEnabled and not from the
    // capacity.
    world.SetLogCapacity(1 << 16);
    world.logEnabled = false;
    engine.Step();
    EXPECT_TRUE(world.lastFrame().empty());
}

TEST(RenderPhase, ScreenCamerasFillTheScreenImage)
{
    Engine engine;
    auto& world = RenderWorld::Current();
    world.executePixels = true;
    auto cam = GameObject::Create("cam")->AddComponent<Camera>();
    cam->backgroundColor = {0, 1, 0, 1};
    engine.Step();
    EXPECT_EQ(world.ScreenImage()->GetPixel(5, 5), (Color{0, 1, 0, 1}));
    // Without a target texture the camera has a colour texture of its own at screen width, and its
    // content ends up in the screen image.
    EXPECT_EQ(cam->colorTexture()->width(), 1080);
}
