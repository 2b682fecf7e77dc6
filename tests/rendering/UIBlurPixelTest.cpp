// The UI blur features with pixels on, on targets of a few dozen pixels, against references
// computed here from the same kernels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "BlurRig.h"
#include "render/Pixels.h"

using namespace blur_test;

namespace {

const int kOffsetX = Shader::PropertyToID("_OffsetX");
const int kMask = Shader::PropertyToID("_MaskColor");

// An image as the references handle it: pixels plus the filter they are sampled with.
struct Img
{
    // Pixels are stored row by row, so (x, y) is at y * w + x. The filter belongs to the image
    // being read: it decides how the next draw samples this image, not how this image was made.
    int w = 0, h = 0;
    FilterMode filter = FilterMode::Bilinear;
    std::vector<Color> px;

    Img() = default;
    Img(int w, int h, FilterMode f) : w(w), h(h), filter(f), px(size_t(w) * size_t(h)) {}
    // Unlike texel, this does not clamp, so callers must stay inside the image.
    Color& at(int x, int y) { return px[size_t(y) * size_t(w) + size_t(x)]; }
    Color texel(int x, int y) const
    {
        // Clamping repeats the border pixel, which gives blur taps beyond the edge a defined
        // value.
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        return px[size_t(y) * size_t(w) + size_t(x)];
    }
    Color sample(float u, float v) const
    {
        // At u = 1 the product is w, one past the last column, and texel brings it back to w - 1.
        // Any filter other than Point takes the bilinear path below.
        if (filter == FilterMode::Point)
            return texel(int(std::floor(u * float(w))), int(std::floor(v * float(h))));
        // Texel centres lie at half positions, hence the 0.5. With w = 4, u = 0.375 gives fx = 1
        // and returns texel 1 unmixed; u = 0 gives fx = -0.5, so x0 = -1 and both columns clamp to
        // 0. A cast in place of floor would round -0.5 to 0 and make the weight negative.
        float fx = u * float(w) - 0.5f, fy = v * float(h) - 0.5f;
        float x0 = std::floor(fx), y0 = std::floor(fy), tx = fx - x0, ty = fy - y0;
        auto lerp = [](Color a, Color b, float t) {
            return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                a.a + (b.a - a.a) * t};
        };
        Color bottom = lerp(texel(int(x0), int(y0)), texel(int(x0) + 1, int(y0)), tx);
        Color top = lerp(texel(int(x0), int(y0) + 1), texel(int(x0) + 1, int(y0) + 1), tx);
        return lerp(bottom, top, ty);
    }
};

// Alpha is blended like the colours and t is not clamped. Passing a mask's own alpha as t makes 0
// leave the image alone and 1 replace it.
Color Mix(Color a, Color b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// The kernels, written once over any sampler: a three-tap blur across (pass 0) or up
// (pass 1) by _OffsetX texels of the source, and the mask (pass 2) over the source or, with
// none, over the destination.
template <class S>
Color Blur(const S& s, int sw, int sh, float u, float v, float offset, bool across)
{
    // The offset counts texels of the source, so it is divided by the source size: 2 texels on a
    // source 12 wide is a step of 1/6. The weights add up to 1, so an area of one colour stays
    // unchanged. The shader kernels and the references both call this, so a mismatch points to the
    // passes, sizes, filters or order and not to the weights.
    float du = across ? offset / float(sw) : 0, dv = across ? 0 : offset / float(sh);
    Color a = s(u - du, v - dv), b = s(u, v), c = s(u + du, v + dv);
    return {0.25f * a.r + 0.5f * b.r + 0.25f * c.r, 0.25f * a.g + 0.5f * b.g + 0.25f * c.g,
        0.25f * a.b + 0.5f * b.b + 0.25f * c.b, 0.25f * a.a + 0.5f * b.a + 0.25f * c.a};
}

std::vector<ShaderPass> Kernels()
{
    auto blur = [](bool across) {
        // `across` is captured by value because the returned kernel outlives this call. The
        // sampler inside may capture by reference, as it is used only during one kernel run.
        return [across](const KernelContext& k) {
            auto s = [&](float u, float v) { return k.source->Sample(u, v); };
            return Blur(s, k.source->width(), k.source->height(), k.u, k.v,
                k.material->GetFloat(kOffsetX), across);
        };
    };
    ShaderPass mask;
    mask.kernel = [](const KernelContext& k) {
        Color m = k.material->GetColor(kMask);
        // Without a source the kernel blends over the pixel already in the destination, so the
        // mask can be drawn straight onto an image without a copy.
        return Mix(k.source ? k.source->Sample(k.u, k.v) : k.dest, m, m.a);
    };
    ShaderPass p0, p1;
    p0.kernel = blur(true);
    p1.kernel = blur(false);
    // The position in this list is the pass index used by the blits and by Draw: 0 across, 1 up, 2
    // mask.
    return {p0, p1, mask};
}

// Each destination pixel of `to` from `from` through a kernel (null: a plain copy).
Img Draw(const Img& from, int w, int h, FilterMode filter, int pass, float offset, Color mask)
{
    // `filter` is stored in the result for whoever samples it next; this draw itself reads `from`
    // with the filter that `from` carries.
    Img out(w, h, filter);
    auto s = [&](float u, float v) { return from.sample(u, v); };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // Sampling at pixel centres makes a copy of equal size return the same pixels. When
            // halving 24 to 12 with a bilinear source, pixel 0 has u = 1/24, so fx = 0.5 and the
            // result is the mean of texels 0 and 1.
            float u = (float(x) + 0.5f) / float(w), v = (float(y) + 0.5f) / float(h);
            if (pass < 0)
                out.at(x, y) = s(u, v);
            else if (pass < 2)
                out.at(x, y) = Blur(s, from.w, from.h, u, v, offset, pass == 0);
            else
                out.at(x, y) = Mix(s(u, v), mask, mask.a);
        }
    return out;
}

Img Pattern(int w, int h, int seed)
{
    // Each colour channel stays within 0 to 1 and repeats with its own period, so shifted or
    // swapped pixels show up. For seed 0, pixel (1, 1) is 0.7, 5/6, 1. Seeds 0 and 5 differ in all
    // three colour channels at every pixel.
    Img img(w, h, FilterMode::Bilinear);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.at(x, y) = {float((x * 7 + seed * 3) % 11) / 10.0f, float((y * 5 + seed) % 7) / 6.0f,
                float((x + y + seed) % 3) / 2.0f, 1.0f};
    return img;
}

// A pass at the start of each camera frame that draws the current pattern onto the camera.
struct PatternFeature : RendererFeature
{
    struct Pass : RenderPass
    {
        // Borrowed, not owned: the image must outlive the frames that draw it. It is read while
        // drawing, so assigning a new picture to the same object changes the next frame.
        Img* pattern = nullptr;
        std::shared_ptr<Material> material;
        void Execute(RenderContext& context, RenderingData&) override
        {
            CommandBuffer cmd("Pattern");
            // No source is needed because the kernel takes its colours from the pattern by pixel
            // position, which calls for a pattern of the camera's size.
            cmd.Blit(RenderTargetIdentifier::None(), RenderTargetIdentifier::CameraTarget(), material, 0);
            context.ExecuteCommandBuffer(cmd);
        }
    };
    std::shared_ptr<Pass> pass = std::make_shared<Pass>();
    void Create() override
    {
        // This event puts the pass ahead of the blur passes although the feature is added after
        // them.
        pass->renderPassEvent = RenderPassEvent::BeforeRendering;
        ShaderPass draw;
        // The kernel holds a plain pointer to this feature, so the feature must live as long as
        // its material is drawn with.
        draw.kernel = [this](const KernelContext& k) { return pass->pattern->texel(k.x, k.y); };
        pass->material = std::make_shared<Material>(Shader::Register("Test/Pattern", {}, {draw}));
    }
    void AddRenderPasses(ScriptableRenderer& r, RenderingData&) override { r.EnqueuePass(pass); }
};

struct PixelRig : Rig
{
    // The feature's pass keeps the address of this member, so a rig must not be copied or moved
    // while it is in use.
    Img pattern;
    std::shared_ptr<PatternFeature> patternFeature = std::make_shared<PatternFeature>();

    PixelRig(int w, int h, int features) : Rig(w, h, features, Kernels()), pattern(Pattern(w, h, 0))
    {
        // The comparisons below need the kernels to run for real, not just to be logged.
        world().executePixels = true;
        patternFeature->pass->pattern = &pattern;
        camera->renderer->AddFeature(patternFeature);
        // The pattern pass goes first whatever the order of the features.
        volume->set_MaskColor({0.2f, 0.9f, 0.4f, 0.5f});
    }

    // The camera's image against a reference; a mismatch writes both pictures.
    void ExpectImage(const Img& expected, const std::string& what)
    {
        auto& actual = *camera->colorTexture();
        // A failed ASSERT leaves this function, not the calling test, and keeps the loops from
        // reading a picture of another width.
        ASSERT_EQ(actual.width(), expected.w);
        float worst = 0;
        for (int y = 0; y < expected.h; ++y)
            for (int x = 0; x < expected.w; ++x)
            {
                Color a = actual.GetPixel(x, y), e = expected.px[size_t(y) * size_t(expected.w) + size_t(x)];
                worst = std::max({worst, std::fabs(a.r - e.r), std::fabs(a.g - e.g),
                    std::fabs(a.b - e.b), std::fabs(a.a - e.a)});
            }
        // The limit applies to the largest difference in any channel of any pixel. It is far below
        // 1/255, so a failing pair of pictures can look the same to the eye.
        EXPECT_LT(worst, 1e-4f) << what;
        if (worst >= 1e-4f)
        {
            // mkdtemp writes the final name into its argument, so this has to be a writable array
            // and not a string literal.
            char tmpl[] = "/tmp/tessary-pixels-XXXXXX";
            std::filesystem::path dir = mkdtemp(tmpl);
            RenderTexture want(expected.w, expected.h);
            want.WritablePixels() = expected.px;
            WritePng(actual, dir / "actual.png");
            WritePng(want, dir / "expected.png");
            ADD_FAILURE() << what << ": pictures in " << dir;
        }
    }
};

Img InPlaceReference(const Img& camera, int bounces, int iterations, bool mask, FilterMode filter,
    float offset, Color maskColor)
{
    Img cam = camera;
    // Halves round up, so a 24x37 camera gives 12x19 working images.
    const int w = int(std::ceil(float(cam.w) / 2.0f)), h = int(std::ceil(float(cam.h) / 2.0f));
    for (int i = 0; i < iterations; ++i)
    {
        Img t1 = Draw(cam, w, h, filter, -1, 0, {});
        Img t2 = Draw(cam, w, h, filter, -1, 0, {});
        // Each bounce goes across into t2 and up into t1, so the result is in t1 for any count,
        // including zero bounces.
        for (int b = 0; b < bounces; ++b)
        {
            t2 = Draw(t1, w, h, filter, 0, offset, {});
            t1 = Draw(t2, w, h, filter, 1, offset, {});
        }
        // The camera image is stored as bilinear whatever filter is tested, so the next iteration
        // samples it that way; the chosen filter applies to the half-size images alone.
        cam = Draw(t1, cam.w, cam.h, FilterMode::Bilinear, -1, 0, {});
    }
    // The mask is applied once, after the iterations, at full size. With zero iterations it is the
    // only change to the image.
    if (mask)
        cam = Draw(cam, cam.w, cam.h, FilterMode::Bilinear, 2, 0, maskColor);
    return cam;
}

// The dual blur's kept image drawn from `camera`.
Img DualKept(const Img& camera, int levels, bool mask, FilterMode filter, float offset, Color maskColor)
{
    std::vector<Img> chain;
    int w = camera.w, h = camera.h;
    for (int l = 0; l < levels; ++l)
    {
        // Each level halves the previous one and rounds up: 30x21 with three levels gives 15x11,
        // 8x6 and 4x3.
        w = int(std::ceil(float(w) / 2.0f));
        h = int(std::ceil(float(h) / 2.0f));
        chain.push_back(Img(w, h, filter));
    }
    // Carries the chosen filter because the later copy onto the camera samples this image. With no
    // levels its pixels keep the default colour and only the mask acts on them.
    Img kept(camera.w, camera.h, filter);
    if (levels >= 1)
    {
        // Going down uses the across blur and going up uses the other direction, so the full chain
        // blurs both ways.
        chain[0] = Draw(camera, chain[0].w, chain[0].h, filter, 0, offset, {});
        for (int l = 1; l < levels; ++l)
            chain[size_t(l)] = Draw(chain[size_t(l - 1)], chain[size_t(l)].w, chain[size_t(l)].h, filter, 0, offset, {});
        // Going up overwrites the larger level instead of adding to it. With three levels the
        // order is 2 to 1, 1 to 0, then 0 to the kept image, so the first contents of levels 0 and
        // 1 matter only as sources on the way down.
        for (int l = levels - 1; l >= 1; --l)
            chain[size_t(l - 1)] = Draw(chain[size_t(l)], chain[size_t(l - 1)].w, chain[size_t(l - 1)].h, filter, 1, offset, {});
        kept = Draw(chain[0], camera.w, camera.h, filter, 1, offset, {});
    }
    if (mask)
        for (auto& p : kept.px)
            p = Mix(p, maskColor, maskColor.a);
    return kept;
}

} // namespace

TEST(UIBlurPixels, InPlaceIterationsCompound)
{
    struct Case
    {
        int bounces, iterations, offset;
        bool mask;
        FilterMode filter;
    };
    const Case cases[] = {
        {1, 1, 1, false, FilterMode::Point},
        {2, 2, 1, false, FilterMode::Bilinear},
        {2, 3, 2, true, FilterMode::Bilinear},
        {0, 1, 1, false, FilterMode::Point},     // down to T1 and back, no blur passes
        {3, 0, 1, true, FilterMode::Point},      // only the mask pass
        {1, 2, 1, true, FilterMode::Trilinear},  // sampled as bilinear
    };
    for (const auto& c : cases)
    {
        PixelRig rig(24, 37, kInPlace);
        rig.volume->set_BlurTimes(c.bounces);
        rig.volume->set_IteratorTimes(c.iterations);
        rig.volume->set_BlurOffset(c.offset);
        rig.volume->useBlackMask = std::make_shared<BoolParameter>(c.mask);
        rig.volume->filterMode = std::make_shared<UIBlurVolume::FilterModeEnumParameter>(c.filter);
        rig.engine.Step();
        const FilterMode f = c.filter == FilterMode::Trilinear ? FilterMode::Bilinear : c.filter;
        rig.ExpectImage(InPlaceReference(rig.pattern, c.bounces, c.iterations, c.mask, f,
                            float(c.offset), rig.volume->MaskColor()),
            testing::PrintToString(std::vector<int>{c.bounces, c.iterations, c.offset, c.mask}));
        // A single iteration differs from two: the second starts from the first's result.
        if (c.iterations == 2)
        {
            // In the masked case this masks before the second iteration, while the camera is
            // masked after both. The results still agree within the limit, since the mask is the
            // same linear blend for each pixel and the blur and the resampling use weights that
            // add up to 1.
            Img once = InPlaceReference(rig.pattern, c.bounces, 1, c.mask, f, float(c.offset), rig.volume->MaskColor());
            Img twice = InPlaceReference(once, c.bounces, 1, false, f, float(c.offset), {});
            rig.ExpectImage(twice, "two iterations are one iteration applied twice");
        }
    }
}

TEST(UIBlurPixels, DualKeepsItsImageWhileNotDirty)
{
    for (FilterMode filter : {FilterMode::Point, FilterMode::Bilinear})
        for (bool mask : {false, true})
        {
            PixelRig rig(30, 21, kDual);
            // For the dual blur this is the depth of the chain, passed as 3 levels to the
            // reference. The iteration count of 2 does not enter the reference.
            rig.volume->set_BlurTimes(3);
            rig.volume->set_IteratorTimes(2);
            rig.volume->useBlackMask = std::make_shared<BoolParameter>(mask);
            rig.volume->filterMode = std::make_shared<UIBlurVolume::FilterModeEnumParameter>(filter);
            const Color m = rig.volume->MaskColor();
            rig.engine.Step();
            Img kept = DualKept(rig.pattern, 3, mask, filter, 1, m);
            // The kept image is copied onto the camera at its own size.
            rig.ExpectImage(Draw(kept, 30, 21, filter, -1, 0, {}), "dirty frame");

            rig.volume->set_IsDirty(false);
            // The assignment keeps the object's address, so the pattern pass draws the new
            // picture. The expected image is still built from the old one, which shows that the
            // kept image covers the camera and was not redrawn.
            rig.pattern = Pattern(30, 21, 5);
            rig.engine.Step();
            rig.ExpectImage(Draw(kept, 30, 21, filter, -1, 0, {}), "frozen while not dirty");

            rig.volume->set_IsDirty(true);
            rig.engine.Step();
            rig.ExpectImage(Draw(DualKept(rig.pattern, 3, mask, filter, 1, m), 30, 21, filter, -1, 0, {}),
                "dirty again");
        }
}

TEST(UIBlurPixels, MaskPassesAndUnwrittenKeptImage)
{
    {
        // Dual blur with no iterations: only the mask over the camera.
        PixelRig rig(16, 12, kDual);
        rig.volume->set_IteratorTimes(0);
        rig.engine.Step();
        Img expected = rig.pattern;
        // 0.5 is the alpha of the mask colour that PixelRig sets.
        for (auto& p : expected.px)
            p = Mix(p, rig.volume->MaskColor(), 0.5f);
        rig.ExpectImage(expected, "dual mask only");
    }
    {
        // A rebuilt kept image is not drawn before a dirty frame wrote it.
        PixelRig rig(16, 12, kDual);
        // Cleared before the first step, so no frame has ever filled the kept image.
        rig.volume->set_IsDirty(false);
        rig.engine.Step();
        rig.ExpectImage(rig.pattern, "unwritten kept image leaves the camera alone");
    }
}

TEST(UIBlurPixels, PoolTexturesShowUnwrittenContent)
{
    Engine engine;
    RenderWorld::Current().executePixels = true;
    auto ref = RenderTexture::GetTemporary(3, 2);
    ASSERT_TRUE(ref);
    // Magenta marks pixels nobody has written, so reading a fresh temporary shows at once in a
    // picture.
    EXPECT_EQ(ref.get()->GetPixel(2, 1), (Color{1, 0, 1, 1}));
    ref.get()->SetPixel(0, 0, {0.5f, 0.5f, 0.5f, 1});
    RenderTexture::ReleaseTemporary(ref);
    EXPECT_FALSE(ref);
    auto again = RenderTexture::GetTemporary(3, 2);
    // The released reference tests false but still carries its texture pointer, which lets the
    // test see that the pool returned the same one.
    EXPECT_EQ(again.texture, ref.texture); // re-used by descriptor
    // The grey written before the release must be gone: re-use resets the content to the marker
    // colour.
    EXPECT_EQ(again.get()->GetPixel(0, 0), (Color{1, 0, 1, 1}));

    // A write through the stale reference is skipped and recorded.
    CommandBuffer cmd("stale");
    // Both references name the same texture, so the write cannot be refused by comparing textures;
    // the released state of the destination reference has to decide.
    cmd.Blit(RenderTargetIdentifier::Texture(again), RenderTargetIdentifier::Texture(ref));
    CommandBuffer::ExecuteNow(cmd);
    // ASSERT is needed here because the next check indexes the first entry.
    ASSERT_EQ(RenderWorld::Current().diagnostics().size(), 1u);
    EXPECT_EQ(RenderWorld::Current().diagnostics()[0].kind, RenderDiagnosticKind::StaleWrite);
    // Read from current() and not from lastFrame(), since no engine step has closed a frame in
    // this test.
    EXPECT_EQ(RenderWorld::Current().current().back().kind, RenderCommandKind::SkippedWrite);
}
