// The snapshot request, updater and image with pixels off: sizes, setters, recorded
// commands, materials, frame timing, texture ownership and the ledger.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "SnapshotRig.h"
#include "engine/Log.h"
#include "ui/UIWorld.h"

using namespace snapshot_test;

namespace {

// One screen size and rate with the size expected back; ew and eh are the expected width and
// height.
struct SizeCase
{
    int w, h;
    Rate rate;
    int ew, eh;
};

TEST(UIEffectSnapshotUpdater, SamplingSizes)
{
    // The longer side is divided by the rate in whole numbers and taken to the closest power of
    // two; the other side follows the aspect ratio, rounded up. For 1080x2340 at x2, 2340 / 2 =
    // 1170 gives 1024, and 1024 x 1080 / 2340 = 472.6 gives 473. The row {1, 3, x2} pins the
    // order: 3 / 2 is 1 before rounding, whereas rounding 3 first would give 4 and then 2.
    // Rate::None skips the rounding and returns the screen size.
    const SizeCase cases[] = {
        {1080, 2340, Rate::None, 1080, 2340},
        {1080, 2340, Rate::x1, 946, 2048},
        {1080, 2340, Rate::x2, 473, 1024},
        {1080, 2340, Rate::x4, 237, 512},
        {1080, 2340, Rate::x8, 119, 256},
        {2340, 1080, Rate::x2, 1024, 473},
        {2340, 1080, Rate::x4, 512, 237},
        {1280, 720, Rate::x1, 1024, 576},
        {1280, 720, Rate::x8, 128, 72},
        {1000, 1000, Rate::x1, 1024, 1024}, // square: landscape branch
        {1000, 1000, Rate::x2, 512, 512},
        {1536, 1000, Rate::x1, 2048, 1334}, // 1536 is halfway: the larger power
        {0, 0, Rate::None, 1, 1},          // sides below 1 count as 1
        {0, 0, Rate::x4, 1, 1},
        {1, 3, Rate::x2, 1, 1},
    };
    Engine engine;
    for (const auto& c : cases)
    {
        Screen::SetCurrentResolution({c.w, c.h, {}});
        // Starts from values no case expects, so a call that leaves an output unwritten fails the
        // comparison.
        int w = -1, h = -1;
        UIEffectSnapshotUpdater::GetSamplingSize(c.rate, w, h);
        EXPECT_EQ(w, c.ew) << c.w << "x" << c.h << " rate " << int(c.rate);
        EXPECT_EQ(h, c.eh) << c.w << "x" << c.h << " rate " << int(c.rate);
    }
}

TEST(UIEffectSnapshotUpdater, WindowedUsesTheWindowFullScreenTheDisplay)
{
    // The window and the display get different sizes and aspect ratios, so the results show which
    // of the two was read.
    Engine engine(Config(800, 600));
    Screen::SetCurrentResolution({1920, 1080, {}});
    int w = 0, h = 0;
    UIEffectSnapshotUpdater::GetSamplingSize(Rate::x2, w, h);
    // Full screen is the starting state, so the display counts: 1920 / 2 = 960 goes to 1024, and
    // 1024 x 1080 / 1920 = 576.
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 576);
    Screen::set_fullScreen(false);
    UIEffectSnapshotUpdater::GetSamplingSize(Rate::x2, w, h);
    // Now the window counts: 800 / 2 = 400 lies above 384, the midpoint of 256 and 512, so it goes
    // up to 512, and 512 x 600 / 800 = 384.
    EXPECT_EQ(w, 512);
    EXPECT_EQ(h, 384);
    UIEffectSnapshotUpdater::GetSamplingSize(Rate::None, w, h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
}

TEST(UIEffectSnapshotRequest, DefaultsClampsAndRefusals)
{
    Request r;
    EXPECT_EQ(r.blurMode(), Request::BlurMode::FastBlur);
    EXPECT_EQ(r.downSamplingRate(), Rate::x2);
    EXPECT_EQ(r.filterMode(), FilterMode::Bilinear);
    EXPECT_EQ(r.blurIterations(), 2);

    // Setter and getter pairs with an input and the value read back. The effect and colour factors
    // are held to 0..1 and the blur factor to 0..4. NaN needs its own row because it compares
    // false with both limits, so a plain pair of comparisons would let it through; it has to come
    // back as 0.
    struct
    {
        void (Request::*set)(float);
        float (Request::*get)() const;
        float in, out;
    } floats[] = {
        {&Request::set_effectFactor, &Request::effectFactor, -1, 0},
        {&Request::set_effectFactor, &Request::effectFactor, 1.5f, 1},
        {&Request::set_effectFactor, &Request::effectFactor, NAN, 0},
        {&Request::set_colorFactor, &Request::colorFactor, 0.25f, 0.25f},
        {&Request::set_colorFactor, &Request::colorFactor, 7, 1},
        {&Request::set_blurFactor, &Request::blurFactor, 5, 4},
        {&Request::set_blurFactor, &Request::blurFactor, -2, 0},
        {&Request::set_blurFactor, &Request::blurFactor, 3.5f, 3.5f},
    };
    for (auto& c : floats)
    {
        (r.*c.set)(c.in);
        EXPECT_EQ((r.*c.get)(), c.out) << c.in;
    }
    // Iterations are held to 1..8, so even 0 or a negative count leaves one blur round.
    const std::pair<int, int> iterations[] = {{0, 1}, {9, 8}, {-4, 1}, {5, 5}};
    for (auto [in, out] : iterations)
    {
        r.set_blurIterations(in);
        EXPECT_EQ(r.blurIterations(), out) << in;
    }

    // Enums are refused rather than clamped. The casts pick values just outside the valid ones,
    // or, for Rate(3), a number between two valid rates.
    EXPECT_THROW(r.set_effectMode(Request::EffectMode(5)), std::invalid_argument);
    EXPECT_THROW(r.set_colorMode(Request::ColorMode(4)), std::invalid_argument);
    EXPECT_THROW(r.set_blurMode(Request::BlurMode(-1)), std::invalid_argument);
    EXPECT_THROW(r.set_downSamplingRate(Rate(3)), std::invalid_argument);
    EXPECT_THROW(r.set_reductionRate(Rate(16)), std::invalid_argument);
    EXPECT_THROW(r.set_filterMode(FilterMode(3)), std::invalid_argument);
    EXPECT_EQ(r.blurMode(), Request::BlurMode::FastBlur); // a refused value changes nothing

    r.set_effectMode(Request::EffectMode::Sepia);
    r.set_colorMode(Request::ColorMode::Add);
    r.set_blurMode(Request::BlurMode::DetailBlur);
    // The blur mode counts in ones, the effect mode in sixteens and the colour mode in 256s, so
    // the valid modes never overlap: Sepia 2, Add 2 and DetailBlur 3 give 32 + 512 + 3 = 547.
    EXPECT_EQ(r.materialHash(), 2 * 16 + 2 * 256 + 3);
}

TEST(UIEffectSnapshot, TwelveArgumentFormClampsAndWhitensTheZeroColour)
{
    Rig rig;
    // The numbers lie outside their ranges on purpose: effect factor -1, colour factor 3, blur
    // factor 5 and 9 iterations. The two rates differ so that swapping down-sampling and reduction
    // would show.
    auto a = UIEffectSnapshot::CaptureForGlobal(Request::EffectMode::Nega, -1, Request::ColorMode::Fill, 3,
        Color{0, 0, 0, 0}, Request::BlurMode::MediumBlur, 5, 9, Rate::x4, Rate::x8, FilterMode::Point, nullptr);
    EXPECT_EQ(a->effectMode(), Request::EffectMode::Nega);
    EXPECT_EQ(a->effectFactor(), 0);
    EXPECT_EQ(a->colorFactor(), 1);
    EXPECT_EQ(a->effectColor(), (Color{1, 1, 1, 1}));
    EXPECT_EQ(a->blurFactor(), 4);
    EXPECT_EQ(a->blurIterations(), 8);
    EXPECT_EQ(a->downSamplingRate(), Rate::x4);
    EXPECT_EQ(a->reductionRate(), Rate::x8);
    EXPECT_EQ(a->filterMode(), FilterMode::Point);
    EXPECT_TRUE(a->globalMode);
    // No frame has been stepped, so the request is still waiting in the queue.
    EXPECT_EQ(UIEffectSnapshotUpdater::instance()->queued().size(), 1u);

    // Only a colour with all four components zero turns white; one non-zero component, here blue,
    // keeps the colour as given, even with alpha 0.
    auto b = UIEffectSnapshot::CaptureForGlobal(Request::EffectMode::None, 1, Request::ColorMode::Multiply, 1,
        Color{0, 0, 0.5f, 0}, Request::BlurMode::None, 1, 1, Rate::x2, Rate::x2, FilterMode::Bilinear, nullptr);
    EXPECT_EQ(b->effectColor(), (Color{0, 0, 0.5f, 0}));
    EXPECT_THROW(UIEffectSnapshot::CaptureForGlobal(Request::EffectMode(9), 1, Request::ColorMode::Multiply, 1,
                     Color{}, Request::BlurMode::None, 1, 1, Rate::x2, Rate::x2, FilterMode::Bilinear, nullptr),
        std::invalid_argument);
    // The refused call threw before it queued anything, so the count is still that of the two good
    // calls.
    EXPECT_EQ(UIEffectSnapshotUpdater::instance()->queued().size(), 2u);
    UIEffectSnapshot::CaptureForGlobal(nullptr, [](auto&) { FAIL(); }); // ignored
    EXPECT_EQ(UIEffectSnapshotUpdater::instance()->queued().size(), 2u);
}

TEST(UIEffectSnapshotUpdater, InstanceIsOneHiddenPersistentObject)
{
    Rig rig;
    auto u = UIEffectSnapshotUpdater::instance();
    ASSERT_TRUE(u);
    EXPECT_EQ(u->gameObject()->name(), "UIEffectSnapshotUpdater");
    EXPECT_TRUE(HasFlags(u->gameObject()->hideFlags, HideFlags::HideInHierarchy));
    EXPECT_TRUE(HasFlags(u->gameObject()->hideFlags, HideFlags::DontSave));
    EXPECT_EQ(UIEffectSnapshotUpdater::instance(), u);
    // With the first updater gone, the next instance() call has to search again. The replacement
    // is added before that call, as otherwise instance() would make one of its own.
    Object::DestroyImmediate(u->gameObjectPtr());
    auto found = GameObject::Create("Found")->AddComponent<UIEffectSnapshotUpdater>();
    EXPECT_EQ(UIEffectSnapshotUpdater::instance(), found); // one in the scene is taken
}

// The capture's records, one line each.
std::string Describe(const RenderCommandRecord& r)
{
    // Turns a target into a short name. Textures all read as "result", so the expected lists do
    // not depend on ids that change between runs.
    auto target = [](const TargetRef& t) -> std::string {
        switch (t.kind)
        {
        case TargetRef::Kind::Temporary:
            // sizeof counts the terminating zero, hence the - 1: the prefix is 18 characters long,
            // and "_UIEffectSnapshot_EffectId1" becomes "EffectId1". The name must be at least as
            // long as the prefix, or substr throws.
            return Shader::PropertyName(int(t.id)).substr(sizeof("_UIEffectSnapshot_") - 1);
        case TargetRef::Kind::Texture:
            return "result";
        case TargetRef::Kind::ScreenImage:
            return "screen";
        default:
            return "?";
        }
    };
    std::ostringstream s;
    s << RenderCommandKindName(r.kind);
    switch (r.kind)
    {
    case RenderCommandKind::GetTemporary:
        // These records carry the temporary as a property id, not as a target, so it is wrapped in
        // a TargetRef to share the naming above. The size travels in value.x and value.y.
        s << " " << target({TargetRef::Kind::Temporary, r.property}) << " " << r.value.x << "x" << r.value.y;
        break;
    case RenderCommandKind::ReleaseTemporary:
        s << " " << target({TargetRef::Kind::Temporary, r.property});
        break;
    case RenderCommandKind::SetGlobalVector:
        s << " " << Shader::PropertyName(r.property) << " " << r.value.x << "," << r.value.y << "," << r.value.z
          << "," << r.value.w;
        break;
    case RenderCommandKind::CopyScreen:
        s << " " << target(r.dest);
        break;
    case RenderCommandKind::Blit:
        s << " " << target(r.source) << ">" << target(r.dest);
        // A blit without a material is a plain copy and gets no pass number, which sets the final
        // copy apart from the effect and blur passes in the expected lists.
        if (r.material)
            s << " pass " << r.pass;
        break;
    default:
        break;
    }
    return s.str();
}

// Lists the current frame's records that belong to the capture's command buffer. The filter by
// buffer id leaves out what the canvases and other code recorded in the same frame.
std::vector<std::string> CaptureRecords()
{
    const int buffer = Shader::PropertyToID("UIEffectSnapshot");
    std::vector<std::string> out;
    for (const auto& r : RenderWorld::Current().current())
        if (r.buffer == buffer)
            out.push_back(Describe(r));
    return out;
}

TEST(UIEffectSnapshotUpdater, CommandOrderAndGlobals)
{
    Rig rig(200, 100);
    auto r = std::make_shared<Request>();
    // The alpha of 0.75 differs from the colour factor of 0.25 so the test can tell which of them
    // ends up in the fourth component of _ColorFactor.
    r->set_effectColor({0.5f, 0.25f, 0.125f, 0.75f});
    r->set_effectFactor(0.5f);
    r->set_colorFactor(0.25f);
    r->set_blurMode(Request::BlurMode::None);
    r->set_downSamplingRate(Rate::x2);
    r->set_reductionRate(Rate::x4);
    UIEffectSnapshot::CaptureForGlobal(r, nullptr);
    rig.engine.Step();
    // The screen copy has the full 200x100. The work buffers use the reduction rate x4: 200 / 4 =
    // 50 goes to 64, and 64 x 100 / 200 = 32. The factors are binary fractions, so they print
    // exactly. EffectId2 is taken and released even without blur.
    const std::vector<std::string> plain = {
        "GetTemporary ScreenCopyId 200x100",
        "CopyScreen ScreenCopyId",
        "GetTemporary EffectId1 64x32",
        "GetTemporary EffectId2 64x32",
        "SetGlobalVector _EffectFactor 0.5,0,0,0",
        "SetGlobalVector _ColorFactor 0.5,0.25,0.125,0.25",
        "Blit ScreenCopyId>EffectId1 pass 0",
        "Blit EffectId1>result",
        "ReleaseTemporary ScreenCopyId",
        "ReleaseTemporary EffectId1",
        "ReleaseTemporary EffectId2",
    };
    EXPECT_EQ(CaptureRecords(), plain);
    ASSERT_TRUE(r->renderTexture);
    // The result uses the down-sampling rate x2, not the reduction rate: 200 / 2 = 100 goes to
    // 128, and half of that is 64.
    EXPECT_EQ(r->renderTexture.get()->width(), 128);
    EXPECT_EQ(r->renderTexture.get()->height(), 64);
    EXPECT_EQ(r->renderTexture.get()->format(), RenderTextureFormat::ARGB32);

    r->set_blurMode(Request::BlurMode::FastBlur);
    r->set_blurIterations(2);
    r->set_blurFactor(1.5f);
    UIEffectSnapshot::CaptureForGlobal(r, nullptr);
    rig.engine.Step();
    // The first seven records, up to and including the effect blit, are the same with and without
    // blur; the blur goes between them and the copy to the result.
    std::vector<std::string> blurred(plain.begin(), plain.begin() + 7);
    // Each iteration blurs along x into EffectId2 and then along y back into EffectId1. The image
    // therefore always ends in EffectId1, and the closing copy and releases stay as they were.
    for (int i = 0; i < 2; ++i)
        for (const char* line : {"SetGlobalVector _EffectFactor 1.5,0,0,0", "Blit EffectId1>EffectId2 pass 1",
                 "SetGlobalVector _EffectFactor 0,1.5,0,0", "Blit EffectId2>EffectId1 pass 1"})
            blurred.push_back(line);
    blurred.insert(blurred.end(), plain.begin() + 7, plain.end());
    EXPECT_EQ(CaptureRecords(), blurred);
    // After the frame, the temporaries and the command buffer must have gone back.
    auto ledger = rig.Ledger();
    EXPECT_EQ(ledger.temporaries, 0);
    EXPECT_EQ(ledger.buffersHeld, 0);
    EXPECT_TRUE(ledger.diagnostics.empty());
}

TEST(UIEffectSnapshotUpdater, KeywordsAndOneMaterialPerCombination)
{
    Rig rig;
    // Enabling the updater looks up the shader that GetMaterial needs below, so the instance has
    // to exist first.
    UIEffectSnapshotUpdater::instance();
    // Indexed by the enum values. Value 0 of each mode adds no keyword, hence the nullptr entries,
    // and the keywords are expected in the order effect, colour, blur.
    const char* effects[] = {nullptr, "GRAYSCALE", "SEPIA", "NEGA", "PIXEL"};
    const char* colors[] = {nullptr, "FILL", "ADD", "SUBTRACT"};
    const char* blurs[] = {nullptr, "FASTBLUR", "MEDIUMBLUR", "DETAILBLUR"};
    std::vector<std::shared_ptr<Material>> made;
    for (int e = 0; e < 5; ++e)
        for (int c = 0; c < 4; ++c)
            for (int b = 0; b < 4; ++b)
            {
                Request r;
                r.set_effectMode(Request::EffectMode(e));
                r.set_colorMode(Request::ColorMode(c));
                r.set_blurMode(Request::BlurMode(b));
                auto m = UIEffectSnapshotUpdater::GetMaterial(r);
                std::vector<std::string> want;
                for (const char* k : {effects[e], colors[c], blurs[b]})
                    if (k)
                        want.push_back(k);
                EXPECT_EQ(m->shaderKeywords(), want) << e << c << b;
                // A second request for the same combination returns the cached material instead of
                // building another.
                EXPECT_EQ(UIEffectSnapshotUpdater::GetMaterial(r), m);
                made.push_back(m);
            }
    // 5 effects x 4 colours x 4 blurs = 80 combinations, each with a material of its own.
    EXPECT_EQ(UIEffectSnapshotUpdater::cachedMaterials(), 80u);
    // Destroying a material from outside empties its place in the count. Entry 7 of the list is
    // effect 0, colour 1, blur 3, since the blur loop runs innermost.
    Object::DestroyImmediate(made[7]);
    EXPECT_EQ(UIEffectSnapshotUpdater::cachedMaterials(), 79u);
    Request r;
    r.set_colorMode(Request::ColorMode::Multiply);
    r.set_effectMode(Request::EffectMode::None);
    r.set_colorMode(Request::ColorMode(1));
    r.set_blurMode(Request::BlurMode(3)); // slot 7: (0 x 4 + 1) x 4 + 3
    auto again = UIEffectSnapshotUpdater::GetMaterial(r);
    // The list still holds the destroyed material, so its address cannot be reused and the
    // inequality does prove that a new one was built.
    EXPECT_NE(again, made[7]);
    EXPECT_TRUE(again->IsAlive());
    EXPECT_EQ(UIEffectSnapshotUpdater::cachedMaterials(), 80u);
}

// Calls `f` in the render phase, after the canvases rendered and before the end of the frame.
struct AfterCanvases
{
    Event<>::Token token;
    explicit AfterCanvases(std::function<void()> f)
    {
        // The handler runs in every frame until this object is destroyed, so whatever `f` captures
        // by reference must outlive it. Tests keep the hook in an inner block to limit it to one
        // Step.
        token = Engine::Current().renderPhase.Add(std::move(f));
    }
    ~AfterCanvases() { Engine::Current().renderPhase.Remove(token); }
};

TEST(UIEffectSnapshotUpdater, FrameTiming)
{
    Rig rig;
    int calls = 0;
    // The command buffer must already be gone from the request when its callbacks run.
    Request::Callback count = [&](const std::shared_ptr<Request>& r) {
        ++calls;
        EXPECT_FALSE(r->commandBuffer);
    };

    // Queued before the canvases render: recorded and done in that frame.
    auto a = std::make_shared<Request>();
    UIEffectSnapshot::CaptureForGlobal(a, count);
    UIEffectSnapshot::CaptureForGlobal(a, count); // already queued: one capture, both callbacks
    EXPECT_EQ(UIEffectSnapshotUpdater::instance()->queued().size(), 1u);
    rig.engine.Step();
    EXPECT_EQ(calls, 2);
    // Counts the records that start with "CopyScreen". One copy against two callbacks shows that
    // the capture itself ran once.
    int copies = 0;
    for (auto& line : CaptureRecords())
        copies += line.rfind("CopyScreen", 0) == 0;
    EXPECT_EQ(copies, 1);
    EXPECT_TRUE(UIEffectSnapshotUpdater::instance()->queued().empty());

    // The callbacks stay on the request: a later capture runs them again.
    calls = 0;
    // Passing no callback adds none, so the count of 2 comes from the two registered earlier.
    UIEffectSnapshot::CaptureForGlobal(a, nullptr);
    rig.engine.Step();
    EXPECT_EQ(calls, 2);

    // Queued after the canvases render: the next frame.
    calls = 0;
    auto b = std::make_shared<Request>();
    // Keeps the hook from queueing again if the render phase calls it more than once.
    bool queued = false;
    {
        AfterCanvases hook([&] {
            if (!queued)
                UIEffectSnapshot::CaptureForGlobal(b, count);
            queued = true;
        });
        rig.engine.Step();
    }
    // The canvases had already rendered when the request came in, so this frame could not record
    // it and it waits in the queue.
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(UIEffectSnapshotUpdater::instance()->queued().size(), 1u);
    rig.engine.Step();
    EXPECT_EQ(calls, 1);
}

TEST(UIEffectSnapshotUpdater, SharedTextureReusedAtOneSizeReplacedAtAnother)
{
    // At the default rate x2 this screen gives a 32x64 shared texture, which differs from the
    // 128x64 expected after the resolution change.
    Rig rig(64, 128);
    auto shown = rig.Snapshot(false, false, true);
    auto a = std::make_shared<Request>(), b = std::make_shared<Request>();
    UIEffectSnapshot::CaptureForGlobal(a, nullptr);
    rig.engine.Step();
    UIEffectSnapshot::CaptureForGlobal(b, nullptr);
    rig.engine.Step();
    auto first = UIEffectSnapshotUpdater::globalCapturedTexture();
    ASSERT_TRUE(first);
    EXPECT_EQ(a->renderTexture.get(), first.get());
    EXPECT_EQ(b->renderTexture.get(), first.get());
    // Two requests at one size share a single texture from the pool.
    EXPECT_EQ(rig.Ledger().poolInUse, 1);

    shown->set_texture(first.texture); // as its enable would have shown it
    Screen::SetCurrentResolution({256, 128, {}});
    UIEffectSnapshot::CaptureForGlobal(b, nullptr);
    rig.engine.Step();
    auto second = UIEffectSnapshotUpdater::globalCapturedTexture();
    ASSERT_TRUE(second);
    EXPECT_NE(second.get(), first.get());
    EXPECT_EQ(second.get()->width(), 128);
    EXPECT_EQ(second.get()->height(), 64);
    EXPECT_FALSE(a->renderTexture); // the old hand-out reads as none
    EXPECT_EQ(b->renderTexture.get(), second.get());
    EXPECT_EQ(shown->texture().get(), second.get()); // global snapshots follow the new one
    // The replaced texture went back to the pool; without that the count would be 2.
    EXPECT_EQ(rig.Ledger().poolInUse, 1);

    // Release and destruction in global mode only drop the reference.
    auto owner = rig.Snapshot(false, false, true);
    // In global mode Capture() writes to the shared texture, so this image ends up showing the
    // same one as the others.
    owner->Capture();
    rig.engine.Step();
    EXPECT_EQ(owner->texture().get(), second.get());
    owner->Release();
    EXPECT_FALSE(owner->texture());
    EXPECT_TRUE(UIEffectSnapshotUpdater::globalCapturedTexture());
    // Outside global mode a request never takes the shared texture as its own.
    owner->set_globalMode(false);
    // Plants the shared texture as if it were the request's own. If the capture accepted it,
    // destroying the owner later would give back a texture that global images still show.
    owner->request()->renderTexture = second;
    owner->Capture();
    rig.engine.Step();
    EXPECT_NE(owner->request()->renderTexture.get(), second.get());
    EXPECT_TRUE(UIEffectSnapshotUpdater::globalCapturedTexture());
    // The shared texture plus the one that the owner now has for itself.
    EXPECT_EQ(rig.Ledger().poolInUse, 2);
    Object::DestroyImmediate(owner);
    EXPECT_EQ(rig.Ledger().poolInUse, 1);
}

TEST(UIEffectSnapshot, CaptureOnEnableAndCaptureOnce)
{
    Rig rig;
    // The helper activates the object last, so with captureOnEnable set the capture is already
    // queued when it returns.
    auto once = rig.Snapshot(true, true);
    rig.engine.Step();
    ASSERT_TRUE(once->texture());
    EXPECT_TRUE(once->hasCapture());
    auto kept = once->texture();
    once->set_enabled(false);
    EXPECT_EQ(once->texture(), kept); // captureOnce keeps its texture
    once->set_enabled(true);
    EXPECT_TRUE(UIEffectSnapshotUpdater::instance()->queued().empty()); // no second capture

    auto every = rig.Snapshot(true, false);
    rig.engine.Step();
    ASSERT_TRUE(every->texture());
    // One texture is kept by `once` and one belongs to `every`; each image outside global mode
    // holds its own.
    EXPECT_EQ(rig.Ledger().poolInUse, 2);
    every->set_enabled(false); // frees its own texture on every disable
    EXPECT_FALSE(every->texture());
    EXPECT_FALSE(every->request()->renderTexture);
    EXPECT_EQ(rig.Ledger().poolInUse, 1);
    every->set_enabled(true);
    EXPECT_EQ(UIEffectSnapshotUpdater::instance()->queued().size(), 1u);
}

TEST(UIEffectSnapshot, FitsToTheRootCanvasAndHidesBelowOneStep)
{
    Rig rig(300, 200);
    auto s = rig.Snapshot();
    auto* rt = s->rectTransform();
    // Moves the image off centre, so the position checks below pass only if fitting also resets
    // the offset.
    rt->set_anchoredPosition({40, -10});
    s->Capture();
    rig.engine.Step(); // the texture arrives at the end of the frame
    rig.engine.Step(); // and the mesh is rebuilt in the next
    EXPECT_EQ(rt->rect().width, 300);
    EXPECT_EQ(rt->rect().height, 200);
    auto root = rig.canvas->gameObject()->transform()->position();
    EXPECT_NEAR(rt->position().x, root.x, 1e-3);
    EXPECT_NEAR(rt->position().y, root.y, 1e-3);
    ASSERT_EQ(s->canvasRenderer()->mesh().vertices.size(), 4u);
    EXPECT_EQ(s->canvasRenderer()->mesh().vertices[0].color, (Color32{255, 255, 255, 255}));

    // Own alpha and group alpha with the number of vertices expected. One step is 1/255, the
    // smallest alpha an 8-bit colour can hold: 0.5/255 from either source hides the image, while
    // exactly 1/255 still draws the quad.
    struct Case
    {
        float own, group;
        size_t vertices;
    } cases[] = {{0.5f / 255, 1, 0}, {1.0f / 255, 1, 4}, {1, 0.5f / 255, 0}, {1, 2.0f / 255, 4}};
    auto group = rig.canvas->gameObject()->AddComponent<CanvasGroup>();
    for (auto c : cases)
    {
        s->set_color({1, 1, 1, c.own});
        group->alpha = c.group;
        // Asks for a rebuild explicitly, so that the next Step builds the mesh from the new
        // alphas.
        s->SetVerticesDirty();
        rig.engine.Step();
        EXPECT_EQ(s->canvasRenderer()->mesh().vertices.size(), c.vertices) << c.own << " " << c.group;
    }
    s->Release();
    // Both alphas go back to full so that the missing texture is the only reason left for an empty
    // mesh.
    group->alpha = 1;
    s->set_color({1, 1, 1, 1});
    rig.engine.Step();
    EXPECT_TRUE(s->canvasRenderer()->mesh().vertices.empty()); // no texture, no mesh

    // With fitting off, FitToScreen() has to leave the size alone, so the width stays at 10 rather
    // than going back to 300.
    s->set_fitToScreen(false);
    rt->set_sizeDelta({10, 10});
    s->FitToScreen();
    EXPECT_EQ(rt->rect().width, 10);
}

TEST(UIEffectSnapshot, DestroyedOrReleasedBeforeTheCaptureCompletes)
{
    Rig rig;
    // Destroyed before recording: the request's texture goes back after the callbacks.
    auto s = rig.Snapshot();
    // Held separately because the image is destroyed before the request is recorded, and the test
    // reads the request afterwards.
    auto request = s->request();
    bool seen = false;
    s->Capture([&](const std::shared_ptr<Request>& r) {
        seen = true;
        EXPECT_TRUE(r->renderTexture); // written, still held while the callbacks run
    });
    Object::DestroyImmediate(s);
    rig.engine.Step();
    EXPECT_TRUE(seen);
    // With the owner gone nobody could free the texture later, so the request must let go of it
    // once the callbacks have run.
    EXPECT_FALSE(request->renderTexture);
    EXPECT_EQ(rig.Ledger().poolInUse, 0);

    // Released between recording and the end of the frame: not written, callbacks see none.
    auto t = rig.Snapshot();
    // Switches pixel work on for this part, since the point is whether the recorded commands still
    // write after the release.
    RenderWorld::Current().executePixels = true;
    seen = false;
    t->Capture([&](const std::shared_ptr<Request>& r) {
        seen = true;
        EXPECT_FALSE(r->renderTexture);
    });
    {
        // The hook runs after the capture was recorded but before the frame ends, which is the gap
        // this case is about.
        AfterCanvases hook([&] { t->Release(); });
        rig.engine.Step();
    }
    EXPECT_TRUE(seen);
    EXPECT_FALSE(t->texture());
    auto ledger = rig.Ledger();
    EXPECT_EQ(ledger.poolInUse, 0);
    EXPECT_EQ(ledger.temporaries, 0);
    EXPECT_EQ(ledger.buffersHeld, 0);
    EXPECT_TRUE(ledger.diagnostics.empty());
    // The capture has to be dropped as a whole; a SkippedWrite record would mean that its commands
    // were still run against the released texture.
    for (const auto& r : RenderWorld::Current().current())
        EXPECT_NE(r.kind, RenderCommandKind::SkippedWrite);
}

TEST(UIEffectSnapshotUpdater, RecordingExceptionSkipsThatRequestOnly)
{
    Rig rig;
    LogCapture log;
    auto ok = std::make_shared<Request>();
    UIEffectSnapshot::CaptureForGlobal(ok, nullptr);
    rig.engine.Step(); // its material is cached now

    // The default combination is served from the cache, so `ok` can still be recorded, while the
    // Sepia request needs a new material and fails.
    Object::DestroyImmediate(rig.shader); // no effect shader for new combinations
    auto failing = std::make_shared<Request>();
    failing->set_effectMode(Request::EffectMode::Sepia);
    bool failedCalled = false, okCalled = false;
    // The failing request is queued first, so the success of `ok` shows that the loop goes on
    // after the exception.
    UIEffectSnapshot::CaptureForGlobal(failing, [&](auto&) { failedCalled = true; });
    UIEffectSnapshot::CaptureForGlobal(ok, [&](auto&) { okCalled = true; });
    rig.engine.Step();
    EXPECT_TRUE(log.contains("Hidden/UIEffectSnapshot"));
    EXPECT_EQ(log.count(LogType::Exception), 1u);
    EXPECT_FALSE(failedCalled);
    EXPECT_FALSE(failing->commandBuffer);
    EXPECT_TRUE(failing->renderTexture); // chosen before the failure
    EXPECT_TRUE(okCalled);
    // The failed request leaves the queue too and is not tried again in the next frame.
    EXPECT_TRUE(UIEffectSnapshotUpdater::instance()->queued().empty());
    EXPECT_EQ(rig.Ledger().buffersHeld, 0);
}

TEST(UIEffectSnapshotUpdater, ShaderIsLookedUpAtTheFirstEnable)
{
    // The rig registers no shader here, so the pass list is not used.
    Rig rig(64, 128, {}, false);
    LogCapture log;
    // This first use creates and enables the updater, which finds no shader. The lookup is not
    // repeated, so the registration on the next line has no effect and recording fails.
    UIEffectSnapshot::CaptureForGlobal(std::make_shared<Request>(), nullptr);
    Shader::Register("Hidden/UIEffectSnapshot", {}, {{}, {}}); // too late
    rig.engine.Step();
    EXPECT_EQ(log.count(LogType::Exception), 1u);
}

// Mixed captures with components made and destroyed along the way: nothing stays held but
// what live owners and the updater hold.
TEST(UIEffectSnapshot, LedgerBalancesAfterManyCaptures)
{
    Rig rig(96, 64);
    std::vector<std::shared_ptr<UIEffectSnapshot>> live;
    std::vector<std::shared_ptr<Request>> scripts;
    int callbacks = 0;
    for (int i = 0; i < 300; ++i)
    {
        // The kinds take turns over five rounds: 0 makes an image, 1 destroys the oldest, 2 makes
        // a global capture from script, 3 releases or re-enables the newest, and 4 captures an
        // existing one again.
        const int kind = i % 5;
        // The width moves between 96, 128 and 160 now and then, so textures also have to be
        // replaced at new sizes.
        if (i % 37 == 0)
            Screen::SetCurrentResolution({96 + (i % 3) * 32, 64, {}});
        if (kind == 0)
        {
            // The flags follow different divisors of i, so capture on enable, capture once and
            // global mode turn up in changing combinations.
            auto s = rig.Snapshot(i % 2 == 0, i % 4 == 0, i % 3 == 0);
            s->request()->set_blurMode(Request::BlurMode(i % 4));
            s->request()->set_downSamplingRate(i % 2 ? Rate::x2 : Rate::x4);
            // When the image has already queued its request on enabling, this call only adds the
            // callback to that capture.
            s->Capture([&](auto&) { ++callbacks; });
            live.push_back(s);
        }
        else if (kind == 1 && !live.empty())
        {
            // Destroyed midway: sometimes before its capture is recorded.
            Object::DestroyImmediate(live.front());
            live.erase(live.begin());
        }
        else if (kind == 2)
        {
            auto r = UIEffectSnapshot::CaptureForGlobal(Request::EffectMode(i % 5), 0.5f,
                Request::ColorMode(i % 4), 0.5f, Color{}, Request::BlurMode(i % 4), 1, 1 + i % 3,
                i % 2 ? Rate::x2 : Rate::x8, Rate::x4, FilterMode::Bilinear, [&](auto&) { ++callbacks; });
            // Some requests are kept alive by the test and the rest are dropped at once, so
            // captures have to work with and without an outside holder.
            if (i % 3 == 0)
                scripts.push_back(r);
        }
        else if (kind == 3 && !live.empty())
        {
            auto& s = live.back();
            if (i % 2)
                s->Release();
            else
            {
                s->set_enabled(false);
                s->set_enabled(true);
            }
        }
        else if (kind == 4 && !live.empty())
            live[size_t(i) % live.size()]->Capture();
        rig.engine.Step();
    }
    for (auto& s : live)
        Object::DestroyImmediate(s);
    // One more frame lets captures that are still queued finish and hand back the textures of
    // their destroyed owners.
    rig.engine.Step();
    auto ledger = rig.Ledger();
    // Kinds 0 and 2 come up 60 times each in 300 rounds and register 120 callbacks, so the bound
    // shows that most captures did complete and the balance below is not that of an idle run.
    EXPECT_GT(callbacks, 100);
    EXPECT_EQ(ledger.poolInUse, 1); // the shared texture
    EXPECT_EQ(ledger.temporaries, 0);
    EXPECT_EQ(ledger.buffersHeld, 0);
    EXPECT_TRUE(ledger.diagnostics.empty());
    EXPECT_LE(UIEffectSnapshotUpdater::cachedMaterials(), 80u);
}

} // namespace
