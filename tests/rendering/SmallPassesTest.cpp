// The shader clock, the grab pass, the depth stand-ins and the radial blur, pixels off.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "PassRig.h"
#include "Rendering/RendererFeature/CustomTimer.h"
#include "Rendering/RendererFeature/Grab.h"
#include "Rendering/RendererFeature/RadialBlur/RadialBlurRendererFeature.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"

using namespace pass_test;
using tessary::CustomTimer;
using tessary::DepthCopy;
using tessary::DepthOnly;
using tessary::Grab;
using tessary::RadialBlur;
using tessary::RadialBlurRendererFeature;
using List = std::vector<std::string>;

namespace {

const int kCustomTimer = Shader::PropertyToID("_CustomTimer");

// The timer's settings are static and outlive a test. Resetting them in a destructor also covers
// an early return from a failed ASSERT, so later tests start from the default clock.
struct ClockReset
{
    ~ClockReset()
    {
        CustomTimer::useCustomTime = false;
        CustomTimer::customTime = 0;
    }
};

void RegisterTypes()
{
    Camera::RegisterType();
    Volume::RegisterType();
    CustomTimer::RegisterType();
    Grab::RegisterType();
    DepthCopy::RegisterType();
    DepthOnly::RegisterType();
    RadialBlur::RegisterType();
    RadialBlurRendererFeature::RegisterType();
}

// Steps whole frames of at most 10 s until `seconds` more have passed.
void Advance(Engine& engine, double seconds)
{
    // 299.5 s becomes 29 steps of 10 s and one of 9.5 s; zero makes no step at all. The limit of
    // 10 equals the maximumDeltaTime of the rig's configuration.
    while (seconds > 0)
    {
        const double dt = seconds > 10 ? 10 : seconds;
        engine.Step(float(dt));
        seconds -= dt;
    }
}

} // namespace

TEST(CustomTimer, ClockWrapsAtThreeHundredSecondsRestartsOnLoadAndHoldsAFixedTime)
{
    ClockReset reset;
    RegisterTypes();
    Debug::SetStderrEnabled(false); // the authored radial blur has no material
    PassRig rig(64, 64);
    SceneManager::LoadScene("Passes"); // authored: the timer at injection point 0
    struct Case
    {
        const char* what;
        double advance;
        bool load, fixed;
        float expected;
    };
    // The cases run in order on one rig and depend on each other: 299.5 s plus 0.75 s is 300.25 s,
    // which wraps at 300 to 0.25 s. Reordering them changes the expected values.
    const Case cases[] = {
        {"299.5 s after the load", 299.5, false, false, 299.5f},
        {"300.25 s: the remainder in double", 0.75, false, false, 0.25f},
        {"a fixed time whatever the clock", 42.0, false, true, 12.5f},
        {"a new load starts again", 0.0, true, false, 1.5f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Both fields are set in each case, so the cases with the flag off also show that a
        // customTime of 12.5 is then ignored.
        CustomTimer::useCustomTime = c.fixed;
        CustomTimer::customTime = 12.5f;
        if (c.load)
        {
            SceneManager::LoadScene("Passes"); // replaces the scene at the end of this frame
            // This step finishes the frame in which the old scene is still live. The new clock
            // counts from the next one, so the expected value is 1.5 and not 2.5.
            rig.engine.Step(1.0f);
            rig.engine.Step(1.5f);
        }
        else
            Advance(rig.engine, c.advance);
        // Exact comparison works because 299.5, 0.25, 12.5 and 1.5 are all exact in binary
        // floating point.
        EXPECT_EQ(Shader::GetGlobalFloat(kCustomTimer), c.expected);
        EXPECT_EQ(rig.Records("CustomTimer"), (List{"SetGlobalFloat _CustomTimer"}));
    }
    EXPECT_EQ(rig.world().Ledger().buffersHeld, 0);
    Debug::SetStderrEnabled(true);
}

TEST(Grab, TemporaryIsTheDividedCameraSizeAndIsBoundAfterTheCopy)
{
    struct Case
    {
        int width, height, downSample, expectedWidth, expectedHeight;
    };
    // The division drops the remainder, so 1000 / 3 gives 333, and 100 / 5000 gives 0, which is
    // then raised to 1.
    const Case cases[] = {
        {1920, 1080, 2, 960, 540},
        {1000, 600, 3, 333, 200},
        {640, 480, 1, 640, 480},
        {640, 480, 0, 640, 480},   // below 1 counts as 1
        {640, 480, -3, 640, 480},
        {100, 50, 5000, 1, 1},     // every side at least 1
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " / " << c.downSample);
        PassRig rig(c.width, c.height);
        auto grab = std::make_shared<Grab>();
        grab->downSample = c.downSample;
        rig.Add(grab);
        rig.engine.Step();
        // The copy and the binding are in the pass's own buffer, while the temporary is obtained
        // and released in the camera's buffer. That is why two lists are compared for one effect.
        EXPECT_EQ(rig.Records("Grab"), (List{"Blit C>_GrabTex", "SetGlobalTexture _GrabTex=_GrabTex"}));
        const std::string size = std::to_string(c.expectedWidth) + "x" + std::to_string(c.expectedHeight);
        EXPECT_EQ(rig.Records("Camera"),
            (List{"SetRenderTarget C", "Clear C", "GetTemporary _GrabTex " + size,
                "ReleaseTemporary _GrabTex", "Blit C>S"}));
        for (const auto& r : rig.world().lastFrame())
            if (r.kind == RenderCommandKind::GetTemporary)
            {
                EXPECT_EQ(r.value.z, 0); // no depth
                // The record keeps the format as a number in w, next to width, height and depth in
                // x, y and z, so it is cast back before the comparison.
                EXPECT_EQ(RenderTextureFormat(int(r.value.w)), RenderTextureFormat::DefaultHDR);
            }
        EXPECT_EQ(grab->grabPass->tempRTPropertyId, Shader::PropertyToID("_GrabTex"));
        const auto ledger = rig.world().Ledger();
        EXPECT_EQ(ledger.temporaries, 0);
        EXPECT_TRUE(ledger.diagnostics.empty());
    }
}

TEST(Grab, ChangedDownSampleAppliesAfterTheNextCreateStep)
{
    PassRig rig(1920, 1080);
    auto grab = rig.Add(std::make_shared<Grab>());
    rig.engine.Step();
    grab->downSample = 4;
    rig.engine.Step();
    // The pass still holds the 2 it took over when the feature was created, hence 1920 / 2 = 960.
    // Writing the feature's field does not reach the pass until Create runs, after which 1920 / 4
    // = 480.
    EXPECT_EQ(grab->grabPass->downSample(), 2);
    // Index 2 is the entry after "SetRenderTarget C" and "Clear C" in the camera's buffer.
    EXPECT_EQ(rig.Records("Camera")[2], "GetTemporary _GrabTex 960x540");
    grab->Create();
    rig.engine.Step();
    EXPECT_EQ(rig.Records("Camera")[2], "GetTemporary _GrabTex 480x270");
}

TEST(DepthFeatures, ListedFeaturesChangeNoLogLine)
{
    // Each call builds its own rig, so the two logs start from the same state. The result is plain
    // text and stays valid after that rig is destroyed.
    auto frame = [](bool withDepth) {
        PassRig rig(320, 240);
        rig.Add(std::make_shared<Grab>());
        if (withDepth)
        {
            rig.Add(std::make_shared<DepthCopy>());
            rig.Add(std::make_shared<DepthOnly>());
        }
        // Listed after the depth features, so the comparison also covers a pass that follows them.
        rig.Add(std::make_shared<CustomTimer>());
        rig.engine.Step();
        return rig.AllRecords();
    };
    const List without = frame(false);
    // Without this check two empty logs would compare equal and the test would prove nothing.
    EXPECT_FALSE(without.empty());
    EXPECT_EQ(frame(true), without);
}

namespace {

// The PassRig base is constructed before these members, so the engine is already there when the
// shader is registered and the feature is made.
struct BlurRig : PassRig
{
    std::shared_ptr<Shader> shader = Shader::Register("Test/RadialBlur", {{"_Param", ShaderPropertyType::Vector}}, {{}});
    std::shared_ptr<RadialBlurRendererFeature> feature = std::make_shared<RadialBlurRendererFeature>();
    std::shared_ptr<RadialBlur> volume;

    BlurRig(int w, int h, bool withMaterial = true) : PassRig(w, h)
    {
        camera->postProcessing = true;
        if (withMaterial)
            feature->blurMaterial = std::make_shared<Material>(shader);
        Add(feature);
        volume = GameObject::Create("Volume")->AddComponent<Volume>()->profile()->Add<RadialBlur>();
        // A new RadialBlur component starts switched off, so it has to be turned on here before
        // anything is drawn.
        volume->on = std::make_shared<BoolParameter>(true);
    }
    // Replaces both parameter objects, so a pointer to an earlier parameter no longer affects the
    // volume. Tests use this to pass values outside the ranges, such as an offset of -0.01 or an
    // iteration of 1.
    void Set(float offset, int iteration)
    {
        // Made, not edited, so the values stand unclamped as a volume's creation value may.
        volume->blurOffset = std::make_shared<ClampedFloatParameter>(offset, 0.0f, 0.1f);
        volume->iteration = std::make_shared<ClampedIntParameter>(iteration, 2, 20);
    }
};

} // namespace

TEST(RadialBlur, BlursThroughPassZeroWithTheParamVectorSetOnTheMaterial)
{
    BlurRig rig(1280, 720);
    rig.Set(0.05f, 10);
    rig.engine.Step();
    // The first two components are the offset and the iteration count given to Set; the other two
    // are 0.5 without anything being set here.
    EXPECT_EQ(rig.feature->blurMaterial->GetVector(RadialBlurRendererFeature::RadialBlurPass::ParamId()),
        (Vector4{0.05f, 10.0f, 0.5f, 0.5f}));
    // The camera image is first copied to a temporary and then drawn back through pass 0, because
    // a blur must not read the image it is writing. The copy has no "#" since it uses no material.
    EXPECT_EQ(rig.Records("Radial Blur Effect"),
        (List{"SetGlobalTexture _MainTex=C", "GetTemporary RadialBlurTemp 1280x720",
            "Blit C>RadialBlurTemp", "Blit RadialBlurTemp>C#0"}));
    // The pass material is the authored one, and the temporary goes back with the frame.
    EXPECT_EQ(rig.feature->_blurPass->_blurMat, rig.feature->blurMaterial);
    EXPECT_EQ(rig.feature->_blurPass->renderPassEvent, 550);
    const auto ledger = rig.world().Ledger();
    EXPECT_EQ(ledger.temporaries, 0);
    EXPECT_EQ(ledger.buffersHeld, 0);
    EXPECT_TRUE(ledger.diagnostics.empty());
}

TEST(RadialBlur, DrawsNothingBelowTheThresholdOrWithOneIteration)
{
    struct Case
    {
        const char* what;
        float offset;
        int iteration;
        bool on, post, draws;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float tiny = std::numeric_limits<float>::denorm_min();
    // The threshold is the smallest denormal and the comparison is strict: that value draws
    // nothing, while twice it, the next float up, draws. NaN fails any ordered comparison, so the
    // pass has to ask whether the offset is greater, not return when it is smaller or equal.
    // Flushing denormals to zero would break the "twice" case.
    const Case cases[] = {
        {"offset 0", 0.0f, 10, true, true, false},
        {"a negative offset", -0.01f, 10, true, true, false},
        {"the smallest denormal itself", tiny, 10, true, true, false},
        {"twice the smallest denormal", 2 * tiny, 10, true, true, true},
        {"the smallest normal float", std::numeric_limits<float>::min(), 10, true, true, true},
        {"not a number", nan, 10, true, true, false},
        {"iteration 1", 0.05f, 1, true, true, false},
        {"iteration 2", 0.05f, 2, true, true, true},
        {"volume off", 0.05f, 10, false, true, false},
        {"post-processing off", 0.05f, 10, true, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        BlurRig rig(64, 32);
        rig.Set(c.offset, c.iteration);
        rig.volume->on = std::make_shared<BoolParameter>(c.on);
        rig.camera->postProcessing = c.post;
        rig.engine.Step();
        // Four is the full record list of a drawing frame, as compared in the test above. A frame
        // that draws nothing must leave no record at all, not even the binding of _MainTex.
        EXPECT_EQ(rig.Records("Radial Blur Effect").size(), c.draws ? 4u : 0u);
        EXPECT_EQ(rig.world().Ledger().temporaries, 0);
    }
}

TEST(RadialBlur, MissingMaterialLogsOneErrorEveryCameraFrameEvenWithTheVolumeOff)
{
    Debug::SetStderrEnabled(false);
    BlurRig rig(64, 32, false);
    // With the volume and post-processing both off, the error can only appear if the material is
    // checked ahead of those two settings.
    rig.volume->on = std::make_shared<BoolParameter>(false);
    rig.camera->postProcessing = false;
    LogCapture log;
    for (int frame = 1; frame <= 3; ++frame)
    {
        rig.engine.Step();
        // The capture is not cleared inside the loop, so the count must be 1, 2, 3: exactly one
        // new error per frame.
        EXPECT_EQ(log.count(LogType::Error), size_t(frame));
    }
    EXPECT_TRUE(log.contains("Radial Blur Material is null"));
    // A second camera doubles it.
    auto second = GameObject::Create("Second Camera")->AddComponent<Camera>();
    // Both cameras share one renderer asset, so the same feature runs once for each camera and
    // logs twice in one frame.
    second->renderer = rig.camera->renderer;
    log.clear();
    rig.engine.Step();
    EXPECT_EQ(log.count(LogType::Error), 2u);
    Debug::SetStderrEnabled(true);
}

TEST(RadialBlur, HoldsTheFirstVolumeFoundUntilItIsGone)
{
    BlurRig rig(64, 32);
    rig.Set(0.05f, 4);
    rig.engine.Step();
    auto first = rig.feature->_blurPass->_blurVolume;
    EXPECT_EQ(first, rig.volume);
    // A later volume of higher priority is not looked at while the first lives.
    auto v2 = GameObject::Create("Volume 2")->AddComponent<Volume>();
    v2->priority = 10;
    auto second = v2->profile()->Add<RadialBlur>();
    rig.engine.Step();
    EXPECT_EQ(rig.feature->_blurPass->_blurVolume, first);
    // The pass keeps its volume across frames and searches again only once that volume is gone, so
    // the second one is picked up in the next step.
    Object::DestroyImmediate(first);
    rig.engine.Step();
    EXPECT_EQ(rig.feature->_blurPass->_blurVolume, second);
    EXPECT_TRUE(rig.Records("Radial Blur Effect").empty()); // the second is off
}

TEST(SmallPasses, LedgerBalancesAfterFramesOfSwitchedSettings)
{
    ClockReset reset;
    BlurRig rig(320, 180);
    auto grab = rig.Add(std::make_shared<Grab>());
    rig.Add(std::make_shared<CustomTimer>());
    rig.Add(std::make_shared<DepthCopy>());
    rig.Add(std::make_shared<DepthOnly>());
    // Taken after the features are added, so their materials are part of the baseline. The
    // repeated Create calls below must not raise the count.
    const int baseline = rig.world().Ledger().materials;
    for (int frame = 0; frame < 200; ++frame)
    {
        // The settings change with different periods, so they meet in many combinations. Frame 0
        // has offset 0, iteration 1, the volume off and post-processing off; frame 1 has offset
        // 0.05, iteration 2 and both on, so it draws.
        rig.Set(frame % 3 == 0 ? 0.0f : 0.05f, 1 + frame % 4);
        rig.volume->on = std::make_shared<BoolParameter>(frame % 5 != 0);
        rig.camera->postProcessing = frame % 7 != 0;
        CustomTimer::useCustomTime = frame % 2 == 0;
        grab->downSample = frame % 4 - 1; // -1 to 2
        if (frame % 10 == 0)
            grab->Create();
        rig.engine.Step();
        const auto ledger = rig.world().Ledger();
        // ASSERT stops at the first bad frame instead of repeating the failure for the rest, and
        // the frame number tells which settings were active.
        ASSERT_EQ(ledger.temporaries, 0) << "frame " << frame;
        ASSERT_EQ(ledger.buffersHeld, 0) << "frame " << frame;
        ASSERT_EQ(ledger.poolInUse, 0) << "frame " << frame;
        ASSERT_EQ(ledger.materials, baseline) << "frame " << frame;
        // The message is evaluated only when the check fails, so front() is never called on an
        // empty list.
        ASSERT_TRUE(ledger.diagnostics.empty()) << ledger.diagnostics.front().text;
    }
}
