// A capture with pixels on: the screen image painted here goes through a test effect shader
// (grey and fill in pass 0, a three-tap blur in pass 1) and is compared with a reference
// computed here from the same kernels; a mismatch writes both as PNG.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "SnapshotRig.h"
#include "render/Pixels.h"

using namespace snapshot_test;

namespace {

// The kernels read the material by these ids, so the names must match the properties that the
// capture sets.
const int kEffectFactor = Shader::PropertyToID("_EffectFactor");
const int kColorFactor = Shader::PropertyToID("_ColorFactor");

// `t` isn't clamped: 0 gives `a` and 1 gives `b`. Alpha is mixed too, so Effect passes colours
// with equal alpha to keep it unchanged.
Color Lerp(Color a, Color b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Pass 0: GRAYSCALE mixes towards the grey by the effect factor; FILL mixes the colour in by
// the colour factor, else the colour multiplies.
Color Effect(Color src, Vector4 ef, Vector4 cf, bool gray, bool fill)
{
    // Greying comes before the colour, so the tint acts on the greyed value. With the factors used
    // below, pure red has grey 0.299 and becomes about (0.474, 0.224, 0.224) at 0.75; filling
    // halfway with (1, 0.5, 0) then gives about (0.737, 0.362, 0.112).
    if (gray)
    {
        float g = 0.299f * src.r + 0.587f * src.g + 0.114f * src.b;
        src = Lerp(src, {g, g, g, src.a}, ef.x);
    }
    Color tint{cf.x, cf.y, cf.z, src.a};
    if (fill)
        return Lerp(src, tint, cf.w);
    return Lerp(src, {src.r * cf.x, src.g * cf.y, src.b * cf.z, src.a}, cf.w);
}

// Pass 1: three taps, the offset in texels from _EffectFactor.xy.
template <class S>
Color Blur(const S& sample, int w, int h, float u, float v, Vector4 ef)
{
    // Dividing by the size turns texels into texture coordinates. An offset of {1, 0} reads the
    // left and right neighbours, {0, 1} the rows on either side. The weights add up to 1, so an
    // even area keeps its colour.
    float du = ef.x / float(w), dv = ef.y / float(h);
    Color a = sample(u - du, v - dv), b = sample(u, v), c = sample(u + du, v + dv);
    return {0.25f * a.r + 0.5f * b.r + 0.25f * c.r, 0.25f * a.g + 0.5f * b.g + 0.25f * c.g,
        0.25f * a.b + 0.5f * b.b + 0.25f * c.b, 0.25f * a.a + 0.5f * b.a + 0.25f * c.a};
}

std::vector<ShaderPass> Kernels()
{
    // The position in the returned vector is the pass number, so the effect must come first. The
    // kernels share Effect and Blur with the reference, so a mismatch points to the pass order,
    // factors, sampling or targets rather than to the formulas.
    ShaderPass effect, blur;
    effect.kernel = [](const KernelContext& k) {
        return Effect(k.source->Sample(k.u, k.v), k.material->GetVector(kEffectFactor),
            k.material->GetVector(kColorFactor), k.material->IsKeywordEnabled("GRAYSCALE"),
            k.material->IsKeywordEnabled("FILL"));
    };
    blur.kernel = [](const KernelContext& k) {
        // Without the keyword the blur pass is a plain copy.
        if (!k.material->IsKeywordEnabled("FASTBLUR"))
            return k.source->Sample(k.u, k.v);
        auto s = [&](float u, float v) { return k.source->Sample(u, v); };
        return Blur(s, k.source->width(), k.source->height(), k.u, k.v, k.material->GetVector(kEffectFactor));
    };
    return {effect, blur};
}

struct Img
{
    int w, h;
    std::vector<Color> px;
    Img(int w, int h) : w(w), h(h), px(size_t(w * h)) {}
    Color& at(int x, int y) { return px[size_t(y * w + x)]; }
    // Point sampling with clamped edges, as the work textures are sampled.
    Color sample(float u, float v) const
    {
        // Floor before clamping matters at the left edge: on a width of 16, pixel 0 with a
        // one-texel offset samples u = -0.03125, which scales to -0.5, floors to -1 and clamps to
        // 0.
        int x = std::clamp(int(std::floor(u * float(w))), 0, w - 1);
        int y = std::clamp(int(std::floor(v * float(h))), 0, h - 1);
        return px[size_t(y * w + x)];
    }
};

TEST(UIEffectSnapshotPixels, CaptureMatchesTheReference)
{
    const int W = 16, H = 8; // x1 keeps 16 x 8: the work and result textures match the screen
    Rig rig(W, H, Kernels());
    RenderWorld::Current().executePixels = true;
    // This texture is used just for Store, which rounds a colour as an ARGB32 target would.
    RenderTexture quantiser(1, 1, 0, RenderTextureFormat::ARGB32);
    auto q = [&](Color c) { return quantiser.Store(c); };

    Img screen(W, H);
    auto image = RenderWorld::Current().ScreenImage();
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
        {
            Color c{float((x * 37 + y * 11) % 256) / 255, float((x * 5 + y * 53) % 256) / 255,
                float(((x ^ y) * 29) % 256) / 255, 1};
            image->SetPixel(x, y, c);
            // Read back from the image, so the reference starts from what was actually stored and
            // not from the computed colour.
            screen.at(x, y) = image->GetPixel(x, y);
        }

    // These settings must agree with the `ef` and `cf` vectors of the reference: effect factor
    // 0.75 is ef.x, the effect colour is cf.xyz and colour factor 0.5 is cf.w. Point filtering
    // matches Img::sample.
    auto r = std::make_shared<Request>();
    r->set_effectMode(Request::EffectMode::Grayscale);
    r->set_effectFactor(0.75f);
    r->set_colorMode(Request::ColorMode::Fill);
    r->set_colorFactor(0.5f);
    r->set_effectColor({1, 0.5f, 0, 1});
    r->set_blurMode(Request::BlurMode::FastBlur);
    r->set_blurIterations(2);
    r->set_blurFactor(1);
    r->set_downSamplingRate(Rate::x1);
    r->set_reductionRate(Rate::x1);
    r->set_filterMode(FilterMode::Point);
    std::shared_ptr<RenderTexture> got;
    UIEffectSnapshot::CaptureForGlobal(r, [&](const std::shared_ptr<Request>& req) {
        got = req->renderTexture ? req->renderTexture.texture : nullptr;
    });
    // The capture is carried out in this frame; `got` stays null if the callback didn't run or
    // brought no texture.
    rig.engine.Step();
    ASSERT_TRUE(got);
    ASSERT_EQ(got->width(), W);
    ASSERT_EQ(got->height(), H);

    // The reference: each pass writes an 8-bit texture.
    const Vector4 ef{0.75f, 0, 0, 0}, cf{1, 0.5f, 0, 0.5f};
    Img work(W, H), other(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            work.at(x, y) = q(Effect(q(screen.at(x, y)), ef, cf, true, true));
    // Samples at pixel centres, hence the 0.5. Source and target must be different images, or
    // later taps would read pixels that are already blurred.
    auto blurPass = [&](const Img& src, Img& dst, Vector4 f) {
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
            {
                float u = (float(x) + 0.5f) / float(W), v = (float(y) + 0.5f) / float(H);
                dst.at(x, y) = q(Blur([&](float a, float b) { return src.sample(a, b); }, W, H, u, v, f));
            }
    };
    // Two iterations, each one texel sideways and then one texel vertically, matching
    // blurIterations 2 and blurFactor 1. The second pass writes back, so the result ends up in
    // `work`.
    for (int i = 0; i < 2; ++i)
    {
        blurPass(work, other, {1, 0, 0, 0});
        blurPass(other, work, {0, 1, 0, 0});
    }

    RenderTexture expected(W, H, 0, RenderTextureFormat::ARGB32);
    int bad = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
        {
            expected.SetPixel(x, y, work.at(x, y));
            Color a = got->GetPixel(x, y), e = work.at(x, y);
            // One 8-bit step is about 0.0039, so the tolerance absorbs float noise but still
            // counts a channel that is off by a single level.
            if (std::fabs(a.r - e.r) > 1e-5f || std::fabs(a.g - e.g) > 1e-5f || std::fabs(a.b - e.b) > 1e-5f ||
                std::fabs(a.a - e.a) > 1e-5f)
                ++bad;
        }
    if (bad)
    {
        std::string dir = (std::filesystem::temp_directory_path() / "tessary-pixels-XXXXXX").string();
        // mkdtemp overwrites the trailing X characters in place, so `dir` holds the real name
        // afterwards. It returns null on failure, and then just the count is reported.
        if (mkdtemp(dir.data()))
        {
            WritePng(*got, std::filesystem::path(dir) / "actual.png");
            WritePng(expected, std::filesystem::path(dir) / "expected.png");
            ADD_FAILURE() << bad << " pixels differ; images in " << dir;
        }
        else
            ADD_FAILURE() << bad << " pixels differ";
    }
    EXPECT_TRUE(RenderWorld::Current().Ledger().diagnostics.empty());
}

} // namespace
