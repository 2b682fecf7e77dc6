// The backdrop blur layers as the render log records them, pixels off: a camera on a
// 1920 x 1080 screen whose object carries the layer, a raw image for the one-shot result.
#include <gtest/gtest.h>

#include <cmath>

#include "Framework/UI/BlurEffectLayer.h"
#include "Framework/Utils/ApplicationUtil.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "render/Camera.h"
#include "render/Material.h"
#include "render/RenderWorld.h"
#include "render/Shader.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/LayoutRect.h"

using namespace engine;
using tessary::ApplicationUtil;
using tessary::BlurEffectLayer;
using tessary::UIRapidBlurEffect;

namespace {

// Holds one engine, one camera with its object, and a raw image under a canvas. Layers are added
// to the camera's own object. Members are built in the order declared, so the engine comes first.
struct Rig
{
    Engine engine{[] {
        EngineConfig c;
        c.screenWidth = 1920;
        c.screenHeight = 1080;
        return c;
    }()};
    std::shared_ptr<GameObject> cameraObject = GameObject::Create("BlurCamera");
    std::shared_ptr<Camera> camera = cameraObject->AddComponent<Camera>();
    std::shared_ptr<RawImage> raw;

    explicit Rig(bool withShader = true)
    {
        Debug::SetStderrEnabled(false);
        // The three empty passes are enough, because only the recorded commands are checked, not
        // pixels. Pass 0 is used for downsampling, 1 and 2 for blurring. The shader is registered
        // before any layer is added; without it a layer can only copy.
        if (withShader)
            Shader::Register("Tessary/BackBlur", {}, {ShaderPass{}, ShaderPass{}, ShaderPass{}});
        auto canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        auto img = GameObject::Create("Backdrop");
        img->AddComponent<LayoutRect>();
        img->transform()->SetParent(canvas->transform(), false);
        raw = img->AddComponent<RawImage>();
        // Alpha 0.8 is neither 0 nor 1, so the hidden and the final state can both be told from
        // the start colour.
        raw->set_color({0.2f, 0.4f, 0.6f, 0.8f});
        // The effect's settings are mirrored in static values that outlive a rig, so they are
        // reset here and again at the end.
        UIRapidBlurEffect::ResetStatics();
    }
    ~Rig()
    {
        // The shutdown test sets this flag. It is cleared before the members are destroyed, so it
        // does not carry over into the next test.
        ApplicationUtil::ApplicationDestroy = false;
        UIRapidBlurEffect::ResetStatics();
        Debug::SetStderrEnabled(true);
    }

    std::shared_ptr<BlurEffectLayer> Layer(int down, float spread, int iterations, bool runtime = false)
    {
        // Configured before it is enabled, as a scene would author it.
        cameraObject->SetActive(false);
        auto l = cameraObject->AddComponent<BlurEffectLayer>();
        l->m_camera = camera;
        l->m_rawImage = raw;
        l->DownSampleNum = down;
        l->BlurSpreadSize = spread;
        l->BlurIterations = iterations;
        l->m_isRuntimeBlur = runtime;
        cameraObject->SetActive(true);
        return l;
    }

    // The frame's immediate records (the hook's blits, temporaries and material sets).
    struct Frame
    {
        std::vector<RenderCommandRecord> blits, gets, releases;
        std::vector<float> downSampleValues;
    };
    // Sorts the last frame's log by kind and keeps the recorded order within each list, so a test
    // can speak of the first or last blit.
    Frame Last() const
    {
        // A material set is recorded under a property id, so the name is turned into its id once
        // and compared as a number.
        static const int kValue = Shader::PropertyToID("_DownSampleValue");
        Frame f;
        for (auto& r : RenderWorld::Current().lastFrame())
        {
            // A non-zero buffer number marks commands that came through a command buffer; those
            // are left out.
            if (r.buffer != 0)
                continue;
            if (r.kind == RenderCommandKind::Blit)
                f.blits.push_back(r);
            else if (r.kind == RenderCommandKind::GetTemporary)
                f.gets.push_back(r);
            else if (r.kind == RenderCommandKind::ReleaseTemporary)
                f.releases.push_back(r);
            else if (r.kind == RenderCommandKind::MaterialSet && r.property == kValue)
                f.downSampleValues.push_back(r.value.x);
        }
        return f;
    }
    int poolInUse() const { return RenderWorld::Current().Ledger().poolInUse; }
};

} // namespace

// With n iterations the frame makes 1 + 2n + 1 blits and takes 1 + 2n temporaries. For 4 that is
// 10 and 9. One temporary, the result, is held back in one-shot mode.
TEST(BlurEffectLayer, OneShotLogAndEndState)
{
    Rig rig;
    auto layer = rig.Layer(1, 2, 4);
    EXPECT_EQ(rig.raw->color().a, 0) << "hidden while enabled";
    rig.engine.Step();
    auto f = rig.Last();
    ASSERT_EQ(f.blits.size(), 10u);
    ASSERT_EQ(f.gets.size(), 9u);
    EXPECT_EQ(f.releases.size(), 8u) << "the result is kept";
    // The first value is the spread divided by 2 to the down-sampling number: 2 / 2 = 1. The
    // iterations then set that value plus their index: 1, 2, 3, 4.
    EXPECT_EQ(f.downSampleValues, (std::vector<float>{1, 1, 2, 3, 4}));
    // Both sides are shifted right by 1, so 1920 x 1080 becomes 960 x 540. All temporaries share
    // that size and format.
    for (auto& g : f.gets)
        EXPECT_EQ(g.value, (Vector4{960, 540, 0, float(int(RenderTextureFormat::RGB111110Float))}));
    // Downsample with pass 0, then passes 1 and 2 in turn, then a plain copy to the screen.
    EXPECT_EQ(f.blits[0].pass, 0);
    EXPECT_EQ(f.blits[0].source.id, rig.camera->colorTexture()->GetInstanceID());
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(f.blits[size_t(1 + 2 * i)].pass, 1);
        EXPECT_EQ(f.blits[size_t(2 + 2 * i)].pass, 2);
    }
    // Material 0 in a record means a blit without a material.
    EXPECT_EQ(f.blits[9].material, 0);
    EXPECT_EQ(f.blits[9].dest.id, RenderWorld::Current().ScreenImage()->GetInstanceID());
    EXPECT_EQ(rig.camera->colorTexture()->filterMode(), FilterMode::Bilinear);

    // The end state: the result held and shown in the start colour with alpha 1, all off.
    EXPECT_FALSE(layer->enabled());
    EXPECT_FALSE(rig.camera->enabled());
    ASSERT_TRUE(layer->renderBuffer());
    EXPECT_EQ(rig.raw->texture(), layer->renderBuffer().texture);
    // The image copied to the screen and the one shown by the raw image are the same texture, so
    // the picture does not change when the camera goes off.
    EXPECT_EQ(f.blits[9].source.id, layer->renderBuffer().texture->GetInstanceID());
    EXPECT_EQ(rig.raw->color(), (Color{0.2f, 0.4f, 0.6f, 1}));
    // The one texture in use is the kept result.
    EXPECT_EQ(rig.poolInUse(), 1);
    EXPECT_EQ(layer->material()->hideFlags, HideFlags::HideAndDontSave);
    rig.engine.Step();
    EXPECT_TRUE(rig.Last().blits.empty()) << "a static backdrop costs nothing afterwards";
    EXPECT_EQ(rig.poolInUse(), 1);
}

// Blits are 2 + 2 * iterations, with negative iterations counted as 0. The size is the screen's,
// shifted right by the down-sampling number, and the first blur value is the spread divided by 1
// shifted left by it.
TEST(BlurEffectLayer, SettingsAtTheEdges)
{
    // 40 shifts by 8, giving 7 x 4 and 2 / 256. 32 shifts by 0, so the size stays full and the
    // value is 2. -1 shifts by 31: both sides would be 0 and are raised to 1.
    struct Case
    {
        int down, iterations;
        int w, h;
        float value;
        size_t blits;
    } cases[] = {
        {1, 0, 960, 540, 1, 2},                        // the downsampled image is the result
        {40, 1, 1920 >> 8, 1080 >> 8, 2.0f / 256, 4},  // shift counts modulo 32
        {32, 1, 1920, 1080, 2, 4},
        {-1, 1, 1, 1, -2.0f / 2147483648.0f, 4},       // 2^31 wraps negative; sides at least 1
        {31, 0, 1, 1, -2.0f / 2147483648.0f, 2},
        {0, -3, 1920, 1080, 2, 2},                     // negative iterations run none
    };
    for (auto& c : cases)
    {
        Rig rig;
        // The spread is 2 in all rows, which is the numerator of the expected values.
        rig.Layer(c.down, 2, c.iterations);
        rig.engine.Step();
        auto f = rig.Last();
        EXPECT_EQ(f.blits.size(), c.blits) << c.down << " " << c.iterations;
        ASSERT_FALSE(f.gets.empty());
        EXPECT_EQ(f.gets[0].value.x, c.w) << c.down;
        EXPECT_EQ(f.gets[0].value.y, c.h) << c.down;
        ASSERT_FALSE(f.downSampleValues.empty());
        EXPECT_FLOAT_EQ(f.downSampleValues[0], c.value) << c.down;
        EXPECT_EQ(rig.poolInUse(), 1);
    }
}

TEST(BlurEffectLayer, MissingShaderCopiesAndMissingPartsSwitchOff)
{
    {
        // The shader is left unregistered here, so the layer finds no material to blur with and
        // hands the camera's picture straight to the screen.
        Rig rig(false);
        auto layer = rig.Layer(1, 2, 4);
        rig.engine.Step();
        auto f = rig.Last();
        ASSERT_EQ(f.blits.size(), 1u) << "one plain copy";
        EXPECT_EQ(f.blits[0].material, 0);
        EXPECT_EQ(f.blits[0].source.id, rig.camera->colorTexture()->GetInstanceID());
        EXPECT_TRUE(f.gets.empty());
        EXPECT_TRUE(layer->enabled()) << "nothing was kept";
    }
    {
        Rig rig;
        auto layer = rig.Layer(1, 2, 4);
        // Taken away after the layer was enabled, so it is the frame that finds it missing and
        // switches both off before any blit.
        layer->m_rawImage = nullptr;
        rig.engine.Step();
        EXPECT_FALSE(layer->enabled());
        EXPECT_FALSE(rig.camera->enabled()) << "without a raw image the camera goes off too";
        EXPECT_TRUE(rig.Last().blits.empty());
    }
    {
        Rig rig;
        auto layer = rig.Layer(1, 2, 4, true);
        layer->m_camera = nullptr;
        rig.engine.Step();
        EXPECT_FALSE(layer->enabled());
        // With its camera reference gone the layer can switch off only itself, so the camera
        // component stays on.
        EXPECT_TRUE(rig.camera->enabled());
    }
}

// Destroy is deferred, so each case steps the engine once before looking at what was given back.
TEST(BlurEffectLayer, DestructionReRunAndShutdown)
{
    {
        Rig rig;
        auto layer = rig.Layer(1, 2, 4);
        rig.engine.Step();
        // Fetched beforehand and held in a local pointer, so its state can still be asked for
        // after the layer is gone.
        auto material = layer->material();
        Object::Destroy(layer);
        rig.engine.Step();
        EXPECT_EQ(rig.poolInUse(), 0) << "the kept result goes back";
        EXPECT_EQ(rig.raw->texture(), nullptr);
        EXPECT_FALSE(material->IsAlive());
    }
    {
        Rig rig;
        auto layer = rig.Layer(1, 2, 4);
        rig.engine.Step();
        // Set before the destroy, because the layer's clean-up reads it. With it on, texture, raw
        // image and material are all left alone.
        ApplicationUtil::ApplicationDestroy = true;
        auto material = layer->material();
        Object::Destroy(layer);
        rig.engine.Step();
        EXPECT_EQ(rig.poolInUse(), 1) << "nothing released at shutdown";
        EXPECT_NE(rig.raw->texture(), nullptr);
        EXPECT_TRUE(material->IsAlive());
    }
    {
        // Nothing kept, but the raw image shows a texture: cleared, nothing released.
        Rig rig;
        auto layer = rig.Layer(1, 2, 4);
        // Switched off before its first frame, so the layer never produced a result of its own.
        layer->set_enabled(false);
        // This texture did not come from the pool. Giving it back there as a temporary would be an
        // error, which is why the diagnostics must stay empty.
        auto own = std::make_shared<RenderTexture>(4, 4);
        rig.raw->set_texture(own);
        Object::Destroy(layer);
        rig.engine.Step();
        EXPECT_EQ(rig.raw->texture(), nullptr);
        EXPECT_TRUE(RenderWorld::Current().diagnostics().empty());
    }
    {
        Rig rig;
        auto layer = rig.Layer(1, 2, 2);
        rig.engine.Step();
        // A copy of the handle, not of the texture. It turns false once the texture behind it has
        // been released, which shows that the second run gave the first result back.
        auto first = layer->renderBuffer();
        // The one-shot run switched off both the layer and the camera, so both must be enabled to
        // run it again.
        layer->set_enabled(true);
        rig.camera->set_enabled(true);
        rig.engine.Step();
        // Two iterations: 1 + 2 * 2 + 1 = 6 blits.
        EXPECT_EQ(rig.Last().blits.size(), 6u);
        EXPECT_TRUE(layer->renderBuffer());
        EXPECT_FALSE(first) << "the earlier result was released";
        EXPECT_EQ(rig.poolInUse(), 1);
        EXPECT_EQ(rig.raw->texture(), layer->renderBuffer().texture);
    }
}

// In per-frame mode nothing is kept: all 9 temporaries are released within the frame, against 8 in
// one-shot mode, and both components stay on so that the next frame blurs again.
TEST(BlurEffectLayer, PerFrameReleasesEverything)
{
    Rig rig;
    auto layer = rig.Layer(1, 2, 4, true);
    for (int i = 0; i < 3; ++i)
    {
        rig.engine.Step();
        auto f = rig.Last();
        EXPECT_EQ(f.blits.size(), 10u);
        EXPECT_EQ(f.gets.size(), 9u);
        EXPECT_EQ(f.releases.size(), 9u);
        EXPECT_EQ(rig.poolInUse(), 0);
    }
    EXPECT_TRUE(layer->enabled());
    EXPECT_TRUE(rig.camera->enabled());
    EXPECT_FALSE(layer->renderBuffer());
}

// Two effects on one camera share the static values. `b` is added last and starts last, so its
// settings 2, 4 and 1 overwrite those of `a`.
TEST(UIRapidBlurEffect, StaticsFromTheLastToStartAndChainedOnOneCamera)
{
    Rig rig;
    auto a = rig.cameraObject->AddComponent<UIRapidBlurEffect>();
    auto b = rig.cameraObject->AddComponent<UIRapidBlurEffect>();
    a->DownSampleNum = 1;
    a->BlurIterations = 2;
    b->DownSampleNum = 2;
    b->BlurSpreadSize = 4;
    b->BlurIterations = 1;
    rig.engine.Step();
    // ChangeValue mirrors the down-sampling number and ChangeValue3 the iterations.
    EXPECT_EQ(UIRapidBlurEffect::ChangeValue, 2);
    EXPECT_EQ(UIRapidBlurEffect::ChangeValue3, 1);
    EXPECT_EQ(a->DownSampleNum, 2) << "the last to start sets the values for all";
    EXPECT_EQ(a->BlurIterations, 1);
    auto f = rig.Last();
    // Blits 0 to 3 belong to the first effect and 4 to 7 to the second, which is what the indices
    // below rely on.
    ASSERT_EQ(f.blits.size(), 8u) << "two effects of 1 + 2 + 1 blits";
    // The first writes a temporary of the camera's size; the second reads it and writes the screen.
    const int64_t between = f.blits[3].dest.id;
    EXPECT_NE(between, RenderWorld::Current().ScreenImage()->GetInstanceID());
    EXPECT_EQ(f.blits[4].source.id, between);
    EXPECT_EQ(f.blits[7].dest.id, RenderWorld::Current().ScreenImage()->GetInstanceID());
    EXPECT_EQ(f.gets[0].value, (Vector4{1920, 1080, 0, float(int(RenderTextureFormat::DefaultHDR))}))
        << "the temporary between the effects";
    // Down-sampling 2 shifts the sides by 2: 1920 / 4 = 480 and 1080 / 4 = 270. Index 1 is used
    // because the temporary between the effects was taken first.
    EXPECT_EQ(f.gets[1].value, (Vector4{480, 270, 0, float(int(RenderTextureFormat::DefaultHDR))}))
        << "the source's own format";
    EXPECT_EQ(f.gets.size(), f.releases.size());

    // The static values are read again in later frames, so a write here reaches both effects: each
    // now makes 1 + 6 + 1 = 8 blits.
    UIRapidBlurEffect::ChangeValue3 = 3; // a script's write
    rig.engine.Step();
    EXPECT_EQ(b->BlurIterations, 3);
    EXPECT_EQ(rig.Last().blits.size(), 2u * (1 + 6 + 1));

    // Held in a local pointer, so that its state can be checked after the effect has destroyed it.
    auto mat = a->material();
    a->set_enabled(false);
    EXPECT_FALSE(mat->IsAlive()) << "disabling destroys the material";
}

// Runs with the default settings and checks the pool after 1,000 frames, where even one texture
// left behind per frame would show up as a large count.
TEST(UIRapidBlurEffect, PoolBalancedOverAThousandFrames)
{
    Rig rig;
    auto fx = rig.cameraObject->AddComponent<UIRapidBlurEffect>();
    for (int i = 0; i < 1000; ++i)
        rig.engine.Step();
    auto ledger = RenderWorld::Current().Ledger();
    EXPECT_EQ(ledger.poolInUse, 0);
    EXPECT_EQ(ledger.temporaries, 0);
    // Two are enough because a step needs only the texture it reads and the one it writes; the one
    // already read goes back before the next is taken.
    EXPECT_LE(ledger.poolFree, 2) << "the same two textures are re-used";
    EXPECT_TRUE(ledger.diagnostics.empty());
    // The default is 3 iterations, so a frame has 1 + 6 + 1 = 8 blits. This also shows that the
    // last frame still did the full work.
    EXPECT_EQ(rig.Last().blits.size(), 1u + 2 * 3 + 1);
}
