// The UI blur features with pixels off: what they record, frame by frame.
#include <gtest/gtest.h>

#include <cmath>

#include "BlurRig.h"
#include "engine/Log.h"

using namespace blur_test;

namespace {

using List = std::vector<std::string>;

// The in-place blur's blits as the algorithm lays them out.
List InPlaceBlits(int bounces, int iterations, bool mask)
{
    // One iteration adds 2 copies, 2 blits for each bounce and 1 blit back. With 8 bounces and 8
    // iterations that is 8 x (2 + 16 + 1) = 152, and the mask makes 153.
    List out;
    for (int i = 0; i < iterations; ++i)
    {
        out.insert(out.end(), {"C>T1", "C>T2"});
        // A bounce ends in T1 again, so the copy back can read T1 for any count; with 0 bounces it
        // returns the copy just taken.
        for (int b = 0; b < bounces; ++b)
            out.insert(out.end(), {"T1>T2#0", "T2>T1#1"});
        out.push_back("T1>C");
    }
    // The mask comes once, after the last iteration, however many there are. With 0 iterations it
    // is the only blit.
    if (mask)
        out.push_back("C>C#2");
    return out;
}

// The dual blur's blits in a frame after the textures exist.
List DualBlits(int levels, int iterations, bool mask, bool dirty, bool written)
{
    // The parameter written says whether an earlier frame left an image in F; dirty says whether
    // this frame may draw a new one.
    List out;
    if (iterations >= 1)
    {
        if (dirty)
        {
            // With 0 levels there is no chain to walk, so the loop adds nothing, but a dirty frame
            // may still draw the mask into F.
            for (int i = 0; i < iterations && levels >= 1; ++i)
            {
                out.push_back("C>L1#0");
                for (int l = 1; l < levels; ++l)
                    out.push_back("L" + std::to_string(l) + ">L" + std::to_string(l + 1) + "#0");
                // The way up starts at the deepest level and stops at L2>L1; the step from L1 goes
                // to F instead. For 2 levels: C>L1, L1>L2, L2>L1, L1>F.
                for (int l = levels; l > 1; --l)
                    out.push_back("L" + std::to_string(l) + ">L" + std::to_string(l - 1) + "#1");
                out.push_back("L1>F#1");
            }
            if (mask)
                out.push_back("->F#2");
        }
        // F reaches the camera only once something has been drawn into it, now or earlier. Dirty
        // with 0 levels and no mask draws nothing, so a fresh F is not copied.
        if (written || (dirty && (levels >= 1 || mask)))
            out.push_back("F>C");
    }
    else if (mask)
        out.push_back("->C#2");
    return out;
}

// The reduced size is the expected one at the default down-sampling of 2.0.
struct CameraSize
{
    int width, height, reducedWidth, reducedHeight;
};

// The second entry is odd on both sides to fix the rounding: 1081 / 2 = 540.5 gives 541, and 1921
// / 2 = 960.5 gives 961.
const CameraSize kSizes[] = {{1080, 1920, 540, 960}, {1081, 1921, 541, 961}};

} // namespace

TEST(UIBlur, InPlaceBlitsFollowBlurTimesIterationsAndMask)
{
    // The helper is first held against a list written by hand, so that a slip in it does not pass
    // as the expected result below.
    EXPECT_EQ(InPlaceBlits(1, 1, true),
        (List{"C>T1", "C>T2", "T1>T2#0", "T2>T1#1", "T1>C", "C>C#2"}));
    for (const auto& size : kSizes)
    {
        Rig rig(size.width, size.height, kInPlace);
        // The counts include 0, where loops vanish, and 8, the highest count the passes use. One
        // rig serves all 32 combinations, so state left by one case would show in the next.
        for (int b : {0, 1, 3, 8})
            for (int i : {0, 1, 2, 8})
                for (bool mask : {true, false})
                {
                    rig.volume->set_BlurTimes(b);
                    rig.volume->set_IteratorTimes(i);
                    rig.volume->useBlackMask = std::make_shared<BoolParameter>(mask);
                    rig.engine.Step();
                    SCOPED_TRACE(testing::Message() << size.width << " b=" << b << " i=" << i << " mask=" << mask);
                    EXPECT_EQ(rig.Blits("UIBlurPass"), InPlaceBlits(b, i, mask));
                    // Both temporaries at the reduced size, every frame, and back by its end.
                    int gets = 0;
                    // The requests are read from the recorded frame rather than from the ledger,
                    // because the ledger is back at 0 by the time the step returns.
                    for (const auto& r : rig.world().lastFrame())
                        if (r.kind == RenderCommandKind::GetTemporary)
                        {
                            ++gets;
                            EXPECT_EQ(r.value.x, size.reducedWidth);
                            EXPECT_EQ(r.value.y, size.reducedHeight);
                            EXPECT_EQ(r.value.z, 0);
                        }
                    EXPECT_EQ(gets, 2);
                    EXPECT_EQ(rig.Count(RenderCommandKind::ReleaseTemporary, "Camera"), 2);
                    EXPECT_EQ(rig.world().Ledger().temporaries, 0);
                }
        // The last combination had the mask off, so it is switched on again for the longest
        // sequence, 153 blits.
        rig.volume->set_BlurTimes(8);
        rig.volume->set_IteratorTimes(8);
        rig.volume->useBlackMask = std::make_shared<BoolParameter>(true);
        rig.engine.Step();
        EXPECT_EQ(rig.Blits("UIBlurPass").size(), 153u);
        EXPECT_TRUE(rig.world().diagnostics().empty());
    }
}

TEST(UIBlur, DualBlitsFollowBlurTimesIterationsMaskAndDirtyFlag)
{
    // This hand-written case has both directions of the chain, the mask and the final copy, so it
    // covers each kind of blit in a dirty frame.
    EXPECT_EQ(DualBlits(2, 1, true, true, false),
        (List{"C>L1#0", "L1>L2#0", "L2>L1#1", "L1>F#1", "->F#2", "F>C"}));
    for (const auto& size : kSizes)
    {
        Rig rig(size.width, size.height, kDual);
        for (int b : {0, 1, 2, 8})
            for (int i : {0, 1, 3, 8})
                for (bool mask : {true, false})
                    for (bool dirty : {true, false})
                    {
                        rig.volume->set_BlurTimes(b);
                        rig.volume->set_IteratorTimes(i);
                        rig.volume->useBlackMask = std::make_shared<BoolParameter>(mask);
                        // Each case starts from a fresh, unwritten set of textures.
                        rig.volume->set_BlurDownSample(rig.volume->BlurDownSample() == 2.0f ? 3.0f : 2.0f);
                        rig.volume->set_IsDirty(dirty);
                        rig.engine.Step();
                        SCOPED_TRACE(testing::Message() << size.width << " b=" << b << " i=" << i
                                                        << " mask=" << mask << " dirty=" << dirty);
                        EXPECT_EQ(rig.Blits("UIDualBlurPass"), DualBlits(b, i, mask, dirty, false));
                        // Kept until the next rebuild: a second frame draws the kept image.
                        const bool written = dirty && i >= 1 && (b >= 1 || mask);
                        // With the flag off and no other setting touched, the second frame can
                        // only reuse F. For b=0, i=1 with the mask on and dirty, the first frame
                        // is ->F#2, F>C and the second just F>C.
                        rig.volume->set_IsDirty(false);
                        rig.engine.Step();
                        EXPECT_EQ(rig.Blits("UIDualBlurPass"), DualBlits(b, i, mask, false, written));
                    }
        rig.volume->set_BlurTimes(8);
        rig.volume->set_IteratorTimes(8);
        rig.volume->useBlackMask = std::make_shared<BoolParameter>(true);
        // The loop ends with the flag off and the mask off; both must be on here, as a frame that
        // is not dirty has at most one blit.
        rig.volume->set_IsDirty(true);
        rig.engine.Step();
        EXPECT_EQ(rig.Blits("UIDualBlurPass").size(), 130u); // 8 x 16 down and up, mask, copy
        EXPECT_TRUE(rig.world().diagnostics().empty());
        EXPECT_EQ(rig.world().Ledger().temporaries, 0);
    }
}

TEST(UIBlur, BothFeaturesTogetherAtEightAndEight)
{
    Rig rig(1080, 1920, kInPlace | kDual);
    rig.volume->set_BlurTimes(8);
    rig.volume->set_IteratorTimes(8);
    // Each pass must record as many blits as it does alone, so neither disturbs the other. The 130
    // also depends on the rig's volume starting out dirty and with the mask on.
    rig.engine.Step();
    EXPECT_EQ(rig.Blits("UIBlurPass").size(), 153u);
    EXPECT_EQ(rig.Blits("UIDualBlurPass").size(), 130u);
}

// A rebuild is seen from outside as a new _finalRenderTexture object with the old one destroyed.
// The expected cause is a change to one of the values the textures' sizes or number depend on.
TEST(UIBlur, DualRebuildsOnSizeDownSampleAndBlurTimesOnly)
{
    for (const auto& size : kSizes)
    {
        Rig rig(size.width, size.height, kDual);
        // The reference stays valid because Create is not called again on the feature within this
        // test.
        auto& pass = *rig.dual->_uiBlurPass;
        rig.engine.Step();
        // An assert, since the lines below index both entries. The 2 comes from the default
        // BlurTimes, one texture per level.
        ASSERT_EQ(pass._renderTextures.size(), 2u);
        EXPECT_EQ(pass._finalRenderTexture->width(), size.width);
        EXPECT_EQ(pass._renderTextures[0]->width(), size.reducedWidth);
        EXPECT_EQ(pass._renderTextures[0]->height(), size.reducedHeight);
        // Each level halves the one before and rounds up: 541 gives 271, while 540 gives 270.
        EXPECT_EQ(pass._renderTextures[1]->width(), (size.reducedWidth + 1) / 2);
        EXPECT_EQ(pass._renderTextures[1]->height(), (size.reducedHeight + 1) / 2);
        EXPECT_EQ(pass._renderTextures[0]->filterMode(), FilterMode::Point);
        EXPECT_EQ(pass._renderTextures[0]->format(), RenderTextureFormat::DefaultHDR);

        struct Change
        {
            const char* what;
            std::function<void(Rig&)> apply;
            bool rebuilds;
        };
        // The entries run in order on one rig and add up, so reordering them changes what each one
        // tests. The first swaps the parameter object directly because the setter ignores such a
        // small change; this way the pass's own comparison is put to the test.
        const Change changes[] = {
            {"down-sampling 2.0 to 2.005", [](Rig& r) { r.volume->blurDownSample = std::make_shared<ClampedFloatParameter>(2.005f, 1.0f, 8.0f); }, false},
            {"down-sampling to 2.02", [](Rig& r) { r.volume->set_BlurDownSample(2.02f); }, true},
            {"filter mode alone", [](Rig& r) { r.volume->filterMode = std::make_shared<UIBlurVolume::FilterModeEnumParameter>(FilterMode::Bilinear); }, false},
            {"iterations alone", [](Rig& r) { r.volume->set_IteratorTimes(5); }, false},
            {"blurTimes", [](Rig& r) { r.volume->set_BlurTimes(3); }, true},
            {"camera size", [](Rig& r) { r.camera->renderScale = 0.5f; }, true},
            {"nothing", [](Rig&) {}, false},
        };
        for (const auto& c : changes)
        {
            // Holding the old texture keeps its address from being reused, which would make a
            // rebuild look like none, and lets IsAlive be asked afterwards.
            const auto before = pass._finalRenderTexture;
            c.apply(rig);
            rig.engine.Step();
            EXPECT_EQ(pass._finalRenderTexture != before, c.rebuilds) << c.what;
            if (c.rebuilds)
                EXPECT_FALSE(before->IsAlive()) << c.what;
        }
        // The render scale of 0.5 from the camera size entry still applies: 1080 gives 540 and
        // 1081 gives 541.
        EXPECT_EQ(pass._finalRenderTexture->width(), (size.width + 1) / 2);
        EXPECT_EQ(pass._renderTextures.size(), 3u);
        // Three levels plus the final texture. Anything left over from the three rebuilds would
        // raise the count.
        EXPECT_EQ(rig.world().Ledger().ownTextures, 4);
    }
}

// Replacement is judged by the identity of the parameter object, not by its value. The number
// setters skip a value that is equal or nearly so, while those for Enable, IsDirty and MaskColor
// replace the object even when the value stays the same.
TEST(UIBlur, VolumeSettersReplaceParametersOnlyWhenTheyAct)
{
    Engine engine;
    auto v = std::make_shared<UIBlurVolume>();
    struct Case
    {
        const char* what;
        std::function<void()> set;
        std::function<const void*()> param;
        bool replaces;
    };
    // All entries act on the same volume in this order. The down-sampling is still 2.0 when 2.02
    // is set, because the 2.009 before it was ignored.
    const Case cases[] = {
        {"BlurOffset to its value", [&] { v->set_BlurOffset(1); }, [&] { return v->blurOffset.get(); }, false},
        {"BlurOffset to 12", [&] { v->set_BlurOffset(12); }, [&] { return v->blurOffset.get(); }, true},
        {"BlurDownSample 2.0 to 2.009", [&] { v->set_BlurDownSample(2.009f); }, [&] { return v->blurDownSample.get(); }, false},
        {"BlurDownSample to 2.02", [&] { v->set_BlurDownSample(2.02f); }, [&] { return v->blurDownSample.get(); }, true},
        {"BlurTimes to its value", [&] { v->set_BlurTimes(2); }, [&] { return v->blurTimes.get(); }, false},
        {"BlurTimes to 1000", [&] { v->set_BlurTimes(1000); }, [&] { return v->blurTimes.get(); }, true},
        {"IteratorTimes to its value", [&] { v->set_IteratorTimes(2); }, [&] { return v->iteratorTimes.get(); }, false},
        {"IteratorTimes to 3", [&] { v->set_IteratorTimes(3); }, [&] { return v->iteratorTimes.get(); }, true},
        {"Enable to true", [&] { v->set_Enable(true); }, [&] { return v->enable.get(); }, true},
        {"Enable to true again", [&] { v->set_Enable(true); }, [&] { return v->enable.get(); }, true},
        {"IsDirty to false", [&] { v->set_IsDirty(false); }, [&] { return v->isDirty.get(); }, true},
        {"MaskColor to its value", [&] { v->set_MaskColor({0, 0, 0, 1}); }, [&] { return v->maskColor.get(); }, true},
    };
    for (const auto& c : cases)
    {
        // The raw pointer is only compared and does not keep the old parameter alive. The check
        // therefore relies on a setter making the new object before it lets the old one go.
        const void* before = c.param();
        c.set();
        EXPECT_EQ(c.param() != before, c.replaces) << c.what;
    }
    EXPECT_EQ(v->BlurOffset(), 12); // stored unclamped
    EXPECT_EQ(v->blurOffset->min, 1);
    EXPECT_EQ(v->BlurTimes(), 1000);
    EXPECT_EQ(v->blurDownSample->min, 0.0f); // the setter's range
    // A parameter made by a setter does not carry an override mark.
    EXPECT_FALSE(v->blurOffset->overrideState);
    // The range belongs to the parameter and acts on its own set_value: 20 becomes 8, although the
    // volume's setter let 12 through.
    v->blurOffset->set_value(20); // later edits are clamped
    EXPECT_EQ(v->BlurOffset(), 8);
    EXPECT_TRUE(v->IsActive());
    EXPECT_FALSE(v->IsTileCompatible());

    // Defaults as declared.
    UIBlurVolume d;
    EXPECT_FALSE(d.Enable());
    EXPECT_FALSE(d.IsDirty());
    EXPECT_EQ(d.BlurOffset(), 1);
    EXPECT_EQ(d.BlurDownSample(), 2.0f);
    EXPECT_EQ(d.BlurTimes(), 2);
    EXPECT_EQ(d.IteratorTimes(), 2);
    EXPECT_TRUE(d.useBlackMask->value());
    EXPECT_EQ(d.MaskColor(), (Color{0, 0, 0, 1}));
    EXPECT_EQ(d.filterMode->value(), FilterMode::Point);
    EXPECT_FALSE(d.filterMode->overrideState);
}

TEST(UIBlur, NothingIsDrawnWhenOffMissingOrInTheSceneView)
{
    Rig rig(1080, 1920, kInPlace | kDual);
    // Reads the last frame only, so it has to be called right after the step it judges.
    auto nothing = [&](const char* what) {
        EXPECT_TRUE(rig.Blits("UIBlurPass").empty()) << what;
        EXPECT_TRUE(rig.Blits("UIDualBlurPass").empty()) << what;
        EXPECT_EQ(rig.world().Ledger().temporaries, 0) << what;
    };
    // The volume is off from the very first frame, so the empty _finalRenderTexture below shows
    // that the textures were not created at all, rather than created and freed.
    rig.volume->set_Enable(false);
    rig.engine.Step();
    nothing("enable off");
    EXPECT_EQ(rig.Count(RenderCommandKind::GetTemporary, "Camera"), 0);
    EXPECT_FALSE(rig.dual->_uiBlurPass->_finalRenderTexture);

    rig.volume->set_Enable(true);
    rig.camera->sceneView = true;
    rig.engine.Step();
    nothing("scene view");
    EXPECT_FALSE(rig.dual->_uiBlurPass->_finalRenderTexture); // no rebuild for the scene view

    // Off the stack: the dual blur looks every frame and finds none; the in-place blur keeps
    // the volume it found until that object is gone.
    rig.camera->sceneView = false;
    rig.volumeComponent->set_enabled(false);
    rig.engine.Step();
    EXPECT_TRUE(rig.Blits("UIDualBlurPass").empty());
    EXPECT_FALSE(rig.Blits("UIBlurPass").empty());
    // Destroying the object, unlike disabling its component, also ends the reference the in-place
    // pass kept from earlier frames.
    Object::DestroyImmediate(rig.volume);
    rig.engine.Step();
    nothing("no volume on the stack");
    for (auto& d : rig.world().diagnostics())
        ADD_FAILURE() << d.text;
}

// A down-sampling value that gives no usable texture size must stop a pass before it takes any
// texture, and must not flood the log while the value stays.
TEST(UIBlur, UnusableDownSamplingDrawsNothingAndWarnsOncePerValue)
{
    Rig rig(1080, 1920, kInPlace | kDual);
    LogCapture log;
    // Expectations rather than asserts are used until the output is switched on again: a failing
    // assert would return early and leave it off for later tests.
    Debug::SetStderrEnabled(false);
    // The 0.0 at the end repeats the first value after others came between, so remembering just
    // the last warned value would give too many warnings. NaN is unequal to itself, so a plain
    // comparison would warn again in its second frame.
    const float bad[] = {0.0f, -1.0f, std::nanf(""), 0.01f, 0.0f};
    for (float ds : bad)
    {
        rig.volume->set_BlurDownSample(ds);
        for (int frame = 0; frame < 2; ++frame)
        {
            rig.engine.Step();
            EXPECT_TRUE(rig.Blits("UIBlurPass").empty()) << ds;
            EXPECT_TRUE(rig.Blits("UIDualBlurPass").empty()) << ds;
            EXPECT_EQ(rig.Count(RenderCommandKind::GetTemporary, "Camera"), 0) << ds;
        }
    }
    // 0.01 gives 108000 pixels for the in-place blur; the dual blur's chain overflows as well.
    EXPECT_EQ(log.count(LogType::Warning), 8u); // 4 distinct values x 2 passes
    Debug::SetStderrEnabled(true);
    // None of the bad values may have led to a texture being built; the frame after it shows that
    // both passes recover with a good value.
    EXPECT_FALSE(rig.dual->_uiBlurPass->_finalRenderTexture);
    rig.volume->set_BlurDownSample(2.0f);
    rig.engine.Step();
    EXPECT_FALSE(rig.Blits("UIBlurPass").empty());
    EXPECT_FALSE(rig.Blits("UIDualBlurPass").empty());
}

TEST(UIBlur, StoredCountsAreUsedClamped)
{
    // The small camera drives the chain to its floor: 64 gives 32, 16, 8, 4, 2, 1 and, rounding
    // up, 1 and 1 for the last two of 8 levels.
    Rig rig(64, 64, kInPlace | kDual);
    rig.volume->set_BlurTimes(1000);
    rig.volume->set_IteratorTimes(1000);
    rig.engine.Step();
    // The volume keeps the 1000 as stored. The limit of 8 is applied where the passes read it, so
    // both the blits and the number of textures must follow the limited value.
    EXPECT_EQ(rig.volume->BlurTimes(), 1000);
    EXPECT_EQ(rig.Blits("UIBlurPass"), InPlaceBlits(8, 8, true));
    EXPECT_EQ(rig.dual->_uiBlurPass->_renderTextures.size(), 8u);
    EXPECT_EQ(rig.Blits("UIDualBlurPass"), DualBlits(8, 8, true, true, false));
}

namespace {

// A pass that runs an action in its execute step, after the blur passes.
struct ActionPass : RenderPass
{
    // Must be set before the first step, as calling an empty std::function throws.
    std::function<void()> action;
    void Execute(RenderContext&, RenderingData&) override { action(); }
};

// Enqueues one and the same pass for every camera the renderer draws, so a test can swap the
// action between frames through the pass pointer.
struct ActionFeature : RendererFeature
{
    std::shared_ptr<ActionPass> pass = std::make_shared<ActionPass>();
    void Create() override { pass->renderPassEvent = RenderPassEvent::AfterRendering; }
    void AddRenderPasses(ScriptableRenderer& r, RenderingData&) override { r.EnqueuePass(pass); }
};

} // namespace

// What a frame took must be given back according to what was taken, not according to the volume's
// state at cleanup, since that state can change in between.
TEST(UIBlur, CleanupReleasesWhatTheFrameTookWhateverHappensMidFrame)
{
    Rig rig(200, 100, kInPlace);
    auto action = std::make_shared<ActionFeature>();
    rig.camera->renderer->AddFeature(action);
    // By now the blur pass has taken its two temporaries. If cleanup asked the volume whether the
    // blur is on, it would skip the release.
    action->pass->action = [&] { rig.volume->set_Enable(false); };
    rig.engine.Step();
    EXPECT_EQ(rig.world().Ledger().temporaries, 0);
    EXPECT_EQ(rig.Count(RenderCommandKind::ReleaseTemporary, "Camera"), 2);

    rig.volume->set_Enable(true);
    // Harder than switching off: at cleanup the volume no longer exists, so the release must not
    // need it.
    action->pass->action = [&] { Object::DestroyImmediate(rig.volume); };
    rig.engine.Step();
    EXPECT_EQ(rig.world().Ledger().temporaries, 0);
    EXPECT_TRUE(rig.world().diagnostics().empty());

    // The destroyed volume reads as gone: a new one on the stack is found.
    auto second = rig.volumeComponent->profile()->Add<UIBlurVolume>();
    second->set_Enable(true);
    // The previous action would destroy the old volume again in the next frame, so it is replaced
    // by an empty one.
    action->pass->action = [] {};
    rig.engine.Step();
    EXPECT_EQ(rig.inPlace->uiBlurPass->_blurVolume, second);
    // With the defaults of 2 and 2 and the mask on, that is 2 x (2 + 4 + 1) + 1 = 15 blits.
    EXPECT_EQ(rig.Blits("UIBlurPass").size(), InPlaceBlits(2, 2, true).size());
}

TEST(UIBlur, DualIgnoresASceneViewOfAnotherSize)
{
    Rig rig(1080, 1920, kDual);
    auto sceneView = GameObject::Create("Scene View")->AddComponent<Camera>();
    sceneView->sceneView = true;
    sceneView->set_targetTexture(std::make_shared<RenderTexture>(300, 200));
    // Both cameras share the renderer and so the same dual pass with its one set of textures. If
    // the 300 x 200 view counted, the set would be rebuilt back and forth in every frame.
    sceneView->renderer = rig.camera->renderer;
    rig.engine.Step();
    auto kept = rig.dual->_uiBlurPass->_finalRenderTexture;
    // An assert, because kept is dereferenced at the end of the test.
    ASSERT_TRUE(kept);
    rig.engine.Step();
    EXPECT_EQ(rig.dual->_uiBlurPass->_finalRenderTexture, kept);
    EXPECT_EQ(kept->width(), 1080);
}

TEST(UIBlur, CreateAgainAndDestroyFreeThePassMaterialAndTextures)
{
    Rig rig(120, 80, kInPlace | kDual);
    rig.engine.Step();
    auto& world = rig.world();
    const int materials = world.Ledger().materials; // shader material x2, copies x2
    // Two levels and the final texture of the dual blur. The in-place blur works with temporaries
    // and owns none.
    EXPECT_EQ(world.Ledger().ownTextures, 3);
    auto oldCopy = rig.dual->_uiBlurPass->blurMat;
    auto oldInPlaceCopy = rig.inPlace->uiBlurPass->blurMat;
    // Calling Create on a live feature must free the old pass's material copy and textures first.
    // The material count stays equal, as two copies go and two come; the textures return only with
    // the next step.
    rig.dual->Create();
    rig.inPlace->Create();
    EXPECT_FALSE(oldCopy->IsAlive());
    EXPECT_FALSE(oldInPlaceCopy->IsAlive());
    EXPECT_EQ(world.Ledger().materials, materials);
    EXPECT_EQ(world.Ledger().ownTextures, 0);
    rig.engine.Step();
    EXPECT_EQ(world.Ledger().ownTextures, 3);
    Object::Destroy(rig.dual);
    Object::Destroy(rig.inPlace);
    EXPECT_EQ(world.Ledger().ownTextures, 0);
    // Only the two copies made by the passes go; the materials they were copied from stay alive.
    EXPECT_EQ(world.Ledger().materials, materials - 2);
    rig.engine.Step();
    EXPECT_TRUE(rig.Blits("UIDualBlurPass").empty());
    EXPECT_TRUE(rig.Blits("UIBlurPass").empty());
}

// The passes keep their recorded blits between frames; a frame that skips them (no material,
// volume off) lets go of what those blits named.
TEST(UIBlur, APassMaterialLetGoIsNotHeldByKeptBlits)
{
    Rig rig(120, 80, kInPlace | kDual);
    rig.engine.Step();
    auto& world = rig.world();
    const int materials = world.Ledger().materials;
    // Weak pointers let the test watch the materials without being an owner itself, which would
    // hide the effect it looks for.
    std::weak_ptr<Material> dual = rig.dual->_uiBlurPass->blurMat;
    std::weak_ptr<Material> inPlace = rig.inPlace->uiBlurPass->blurMat;
    rig.dual->_uiBlurPass->blurMat.reset();
    rig.inPlace->uiBlurPass->blurMat.reset();
    // Dropping the pass's own pointer is not enough, because the recorded blits still name the
    // material. It is this skipped frame that clears them.
    rig.engine.Step();
    EXPECT_TRUE(dual.expired());
    EXPECT_TRUE(inPlace.expired());
    EXPECT_EQ(world.Ledger().materials, materials - 2);
    EXPECT_TRUE(rig.Blits("UIDualBlurPass").empty());
    EXPECT_TRUE(rig.Blits("UIBlurPass").empty());
}

TEST(UIBlur, LedgerBalancesAfterFramesOfSwitchedSettings)
{
    Rig rig(96, 160, kInPlace | kDual);
    // The settings change with different periods, so the frames mix many combinations, such as a
    // rebuild while the volume is off or a scene view at half scale.
    for (int frame = 0; frame < 200; ++frame)
    {
        auto& v = *rig.volume;
        v.set_Enable(frame % 7 != 3);
        v.set_IsDirty(frame % 5 < 3);
        v.set_BlurTimes(frame % 9);
        v.set_IteratorTimes((frame / 3) % 9);
        v.set_BlurOffset(1 + frame % 8);
        v.set_BlurDownSample(1.0f + float(frame % 4) * 0.75f);
        v.set_MaskColor({0, 0, 0, float(frame % 2)});
        v.useBlackMask = std::make_shared<BoolParameter>(frame % 3 != 0);
        v.filterMode = std::make_shared<UIBlurVolume::FilterModeEnumParameter>(FilterMode(frame % 3));
        rig.camera->renderScale = frame % 11 == 0 ? 0.5f : 1.0f;
        rig.camera->sceneView = frame % 13 == 0;
        rig.engine.Step();
        auto ledger = rig.world().Ledger();
        ASSERT_EQ(ledger.temporaries, 0) << frame;
        ASSERT_EQ(ledger.poolInUse, 0) << frame;
        ASSERT_EQ(ledger.buffersHeld, 0) << frame;
        // When the dual blur holds textures, they are one per level plus the final one. The test
        // on the pointer leaves out frames in which there is no set.
        if (rig.dual->_uiBlurPass->_finalRenderTexture)
            ASSERT_EQ(ledger.ownTextures, int(rig.dual->_uiBlurPass->_renderTextures.size()) + 1) << frame;
    }
    // Frame 199 ends with the volume off (199 % 7 is 3), so it is switched on for a closing frame.
    // BlurTimes is then 199 % 9 = 1, and 2 textures are expected.
    rig.volume->set_Enable(true);
    rig.camera->sceneView = false;
    rig.engine.Step();
    auto ledger = rig.world().Ledger();
    EXPECT_EQ(ledger.ownTextures, rig.volume->BlurTimes() + 1);
    EXPECT_TRUE(ledger.diagnostics.empty());
    EXPECT_GT(ledger.poolFree, 0);
    // Pool textures go after 60 frames unused.
    rig.volume->set_Enable(false);
    // The two runs bracket the limit: after 59 idle frames something must still be pooled, after
    // 61 nothing may be. The volume is off so that no blur takes a texture and restarts the count.
    rig.engine.Run(59);
    EXPECT_GT(rig.world().Ledger().poolFree, 0);
    rig.engine.Run(2);
    EXPECT_EQ(rig.world().Ledger().poolFree, 0);
}

TEST(UIBlur, AuthoredInSceneSettings)
{
    Engine engine;
    // The types are found by name, both by Find and from the "type" entries in the JSON, so they
    // must be registered before any settings are applied. The same holds for the shader.
    Camera::RegisterType();
    Volume::RegisterType();
    UIBlurVolume::RegisterType();
    UIBlurRendererFeature::RegisterType();
    UIDualBlurRendererFeature::RegisterType();
    Shader::Register("Test/Authored", {}, {{}, {}, {}});
    using Json = nlohmann::ordered_json;
    auto camType = ClassRegistry::Find("Camera");
    // create returns a pointer to a base type; the static cast is right because the type was
    // looked up under this very name.
    auto cam = std::static_pointer_cast<Camera>(camType->create());
    camType->applySettings(*cam, Json::parse(R"({"renderer": {"features": [
        {"type": "UIBlurRendererFeature", "renderPassEvent": 550, "blurMat": {"shader": "Test/Authored"}},
        {"type": "UIDualBlurRendererFeature", "blurMat": {"shader": "Test/Authored"}}]}})"), nullptr);
    ASSERT_TRUE(cam->renderer);
    ASSERT_EQ(cam->renderer->features().size(), 2u);
    auto inPlace = std::dynamic_pointer_cast<UIBlurRendererFeature>(cam->renderer->features()[0]);
    ASSERT_TRUE(inPlace && inPlace->uiBlurPass);
    EXPECT_EQ(inPlace->uiBlurPass->renderPassEvent, 550);
    ASSERT_TRUE(inPlace->uiBlurPass->blurMat);
    EXPECT_NE(inPlace->uiBlurPass->blurMat, inPlace->blurMat); // its own copy
    // The second feature names no renderPassEvent, so this is the value used when the setting is
    // left out.
    EXPECT_EQ(std::dynamic_pointer_cast<UIDualBlurRendererFeature>(cam->renderer->features()[1])
                  ->_uiBlurPass->renderPassEvent, 0);

    auto volType = ClassRegistry::Find("Volume");
    auto vol = std::static_pointer_cast<Volume>(volType->create());
    // A parameter can be written as a plain value or as an object with value and overrideState.
    // Color parts left out read as 0, so r 1 and a 0.5 give {1, 0, 0, 0.5}.
    volType->applySettings(*vol, Json::parse(R"({"priority": 2, "profile": {"components": [
        {"type": "UIBlurVolume", "enable": true, "blurTimes": {"value": 12, "overrideState": true},
         "blurDownSample": 3.5, "maskColor": {"r": 1, "a": 0.5}, "filterMode": "Bilinear"}]}})"), nullptr);
    EXPECT_EQ(vol->priority, 2);
    auto blur = vol->sharedProfile->TryGet<UIBlurVolume>();
    ASSERT_TRUE(blur);
    EXPECT_TRUE(blur->Enable());
    // Authored counts are stored unclamped as well: 12 stays 12 although the passes use at most 8.
    EXPECT_EQ(blur->BlurTimes(), 12);
    EXPECT_TRUE(blur->blurTimes->overrideState);
    EXPECT_EQ(blur->BlurDownSample(), 3.5f);
    EXPECT_EQ(blur->MaskColor(), (Color{1, 0, 0, 0.5f}));
    EXPECT_EQ(blur->filterMode->value(), FilterMode::Bilinear);

    struct Bad
    {
        const char* json;
        const char* fragment;
    };
    // Each entry pairs faulty settings with a part of the message that must name the cause, so an
    // author can find the mistake in the scene.
    const Bad bad[] = {
        {R"({"renderer": {"features": [{"type": "Nope"}]}})", "no renderer feature type named 'Nope'"},
        {R"({"renderer": {"features": [{"type": "UIBlurRendererFeature", "blurMat": {"shader": "Missing"}}]}})", "no shader named 'Missing'"},
        {R"({"renderer": {"features": [{"type": "UIBlurRendererFeature", "renderPassEvent": "x"}]}})", "an integer is expected"},
    };
    for (const auto& b : bad)
    {
        try
        {
            camType->applySettings(*cam, Json::parse(b.json), nullptr);
            // Reached only if the settings were accepted, which is a failure too.
            ADD_FAILURE() << b.json;
        }
        catch (const std::invalid_argument& e)
        {
            EXPECT_NE(std::string(e.what()).find(b.fragment), std::string::npos) << e.what();
        }
    }
    // A boolean is not taken as the number 1, and in the next case an unknown key is an error
    // rather than being ignored.
    EXPECT_THROW(volType->applySettings(*vol, Json::parse(R"({"profile": {"components": [
        {"type": "UIBlurVolume", "blurTimes": true}]}})"), nullptr), std::invalid_argument);
    EXPECT_THROW(volType->applySettings(*vol, Json::parse(R"({"profile": {"components": [
        {"type": "UIBlurVolume", "noSuch": 1}]}})"), nullptr), std::invalid_argument);
}

TEST(UIBlur, StackPicksTheHighestPriorityThenTheFirstCreated)
{
    Engine engine;
    auto make = [](float priority) {
        auto v = GameObject::Create("v")->AddComponent<Volume>();
        v->priority = priority;
        return std::make_pair(v, v->profile()->Add<UIBlurVolume>());
    };
    // Creation order matters here, as it decides between the two volumes of equal priority 5.
    auto [low, lowBlur] = make(1);
    auto [first, firstBlur] = make(5);
    auto [second, secondBlur] = make(5);
    EXPECT_EQ(VolumeManager::Get<UIBlurVolume>(), firstBlur);
    // The winner is taken away in a different way each time: by disabling the volume, by
    // destroying only its blur component, and by deactivating its game object. Each time the next
    // in rank must be found, and at the end none.
    first->set_enabled(false);
    EXPECT_EQ(VolumeManager::Get<UIBlurVolume>(), secondBlur);
    Object::DestroyImmediate(secondBlur);
    EXPECT_EQ(VolumeManager::Get<UIBlurVolume>(), lowBlur);
    low->gameObject()->SetActive(false);
    EXPECT_FALSE(VolumeManager::Get<UIBlurVolume>());
}
