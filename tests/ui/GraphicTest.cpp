// Graphics: 8-bit colours, the vertex builder's quads and streams, rebuilds after LateUpdate,
// the modified-material hook, cross-fades frame by frame, image fills and native size.
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "render/Material.h"
#include "render/Shader.h"
#include "ui/CanvasRenderer.h"
#include "ui/UIWorld.h"

using namespace engine;
using uitest::CanvasWorld;
using uitest::RectOf;

TEST(GraphicTest, ColoursGoTo8BitsClampedAndRoundedHalfToEven)
{
    struct Case
    {
        float in;
        int out;
    } cases[] = {
        {0.0f, 0}, {1.0f, 255}, {-0.5f, 0}, {2.0f, 255},
        {0.5f, 128},          // 127.5 rounds to the even 128
        {2.5f / 255.0f, 2},   // 2.5 rounds to the even 2
        {3.5f / 255.0f, 4},   // 3.5 rounds to the even 4
        {0.2f, 51}, {0.7f, 178},
    };
    // 0.7 * 255 is about 178.5 and goes to the even 178; rounding halves up would give 179.
    for (auto& c : cases)
        EXPECT_EQ(int(Color32::Channel(c.in)), c.out) << c.in;
    // NaN fails ordinary comparisons, so a clamp written with them can let it through to the
    // integer conversion; the result must be 0.
    EXPECT_EQ(Color32::Channel(std::nanf("")), 0);
    EXPECT_EQ(Color32::From({1, 0.5f, 0, 0.2f}), (Color32{255, 128, 0, 51}));
    UIVertex v;
    EXPECT_EQ(v.color, (Color32{255, 255, 255, 255})) << "the default vertex is white";
    EXPECT_EQ(v.normal, (Vector3{0, 0, -1}));
}

TEST(GraphicTest, VertexBuilderQuadsAndStreams)
{
    VertexBuilder vb;
    // x holds the vertex number, which lets the flattened stream below be traced back to its
    // index.
    UIVertex quad[4];
    for (int i = 0; i < 4; ++i)
        quad[i].position = {float(i), 0, 0};
    vb.AddUIVertexQuad(quad);
    vb.AddUIVertexQuad(quad);
    EXPECT_EQ(vb.mesh().indices, (std::vector<int>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}));
    vb.AddUIVertexStream({quad[0], quad[1], quad[2]}, {2, 1, 0});
    EXPECT_EQ(std::vector<int>(vb.mesh().indices.end() - 3, vb.mesh().indices.end()),
        (std::vector<int>{10, 9, 8})) << "stream indices shift by the vertices already there";
    // Index 1 with a single vertex is out of range. The 15 entries counted below, 12 from the
    // quads and 3 from the stream, also show that neither throwing call leaves indices behind.
    EXPECT_THROW(vb.AddUIVertexStream({quad[0]}, {0, 1, 0}), std::out_of_range);
    EXPECT_THROW(vb.AddTriangle(0, 1, 99), std::out_of_range);
    std::vector<UIVertex> tris;
    vb.GetUIVertexStream(tris);
    EXPECT_EQ(tris.size(), 15u);
    EXPECT_EQ(tris[4].position.x, 3) << "second triangle of the first quad: 2, 3, 0";
    VertexBuilder again;
    // A triangle stream holds one vertex per index, so corners shared within a quad come back as
    // separate vertices: 15 here, from the 8 + 3 = 11 added above.
    again.AddUIVertexTriangleStream(tris);
    EXPECT_EQ(again.currentVertCount(), 15);
    EXPECT_EQ(again.currentIndexCount(), 15);
}

namespace {

// Hands back the replacement when one is set, otherwise the base unchanged; calls counts how often
// it was asked.
class Tinted : public Component, public IMaterialModifier
{
public:
    std::shared_ptr<Material> replacement;
    int calls = 0;
    std::shared_ptr<Material> GetModifiedMaterial(const std::shared_ptr<Material>& base) override
    {
        ++calls;
        return replacement ? replacement : base;
    }
};

} // namespace

TEST(GraphicTest, DirtyGraphicsRebuildOnceAfterLateUpdate)
{
    CanvasWorld w;
    auto img = w.Img("img", {0, 0}, {100, 50});
    auto* cr = img->canvasRenderer();
    ASSERT_TRUE(cr);
    EXPECT_EQ(cr->meshUpdates(), 0) << "nothing is built before the frame's end";
    w.engine.Step();
    EXPECT_EQ(cr->meshUpdates(), 1);
    ASSERT_EQ(cr->mesh().vertices.size(), 4u);
    EXPECT_EQ(cr->mesh().vertices[2].position, (Vector3{50, 25, 0}));

    // The setters only mark the graphic dirty; the count stays at 1 until Step(), and the last
    // colour written wins.
    img->set_color({1, 0, 0, 1});
    img->set_color({0, 1, 0, 1});
    RectOf(img->gameObjectPtr())->set_sizeDelta({10, 10});
    EXPECT_EQ(cr->meshUpdates(), 1);
    w.engine.Step();
    EXPECT_EQ(cr->meshUpdates(), 2) << "several changes, one rebuild";
    EXPECT_EQ(cr->mesh().vertices[0].color, (Color32{0, 255, 0, 255}));
    w.engine.Step();
    EXPECT_EQ(cr->meshUpdates(), 2) << "clean graphics are left alone";

    img->gameObject()->SetActive(false);
    // A change made while inactive is not lost: the first frame after reactivation builds it.
    img->set_color({0, 0, 1, 1});
    w.engine.Step();
    EXPECT_EQ(cr->meshUpdates(), 2) << "inactive graphics wait";
    img->gameObject()->SetActive(true);
    w.engine.Step();
    EXPECT_EQ(cr->meshUpdates(), 3);

    // The modified-material hook: components on the object replace the material.
    auto shader = Shader::Register("Test/UI", {}, {});
    auto base = std::make_shared<Material>(shader);
    auto other = std::make_shared<Material>(shader);
    auto mod = img->gameObject()->AddComponent<Tinted>();
    mod->replacement = other;
    img->set_material(base);
    w.engine.Step();
    EXPECT_EQ(img->material(), base);
    EXPECT_EQ(cr->GetMaterial(), other);
    EXPECT_EQ(mod->calls, 1);

    Layout::ForceRebuildImmediate(RectOf(img->gameObjectPtr()));
    Layout::ForceRebuildImmediate(nullptr);
    EXPECT_EQ(Layout::rebuildCount(), 2);
}

TEST(GraphicTest, CrossFadeMovesTheTintFrameByFrame)
{
    CanvasWorld w;
    auto img = w.Img("img", {0, 0}, {10, 10});
    auto* cr = img->canvasRenderer();
    w.engine.Step(0.1f);
    Time::set_timeScale(0.5f);
    // The flags after the duration are ignore-time-scale and use-alpha. Half speed makes the two
    // clocks differ: 0.1 / 0.4 of unscaled time takes red to 0.75, where scaled time would give
    // 0.875.
    img->CrossFadeColor({0, 0, 0, 0}, 0.4f, true, false);
    EXPECT_EQ(cr->GetColor(), (Color{1, 1, 1, 1})) << "nothing moves before the next frame";
    w.engine.Step(0.1f);
    EXPECT_NEAR(cr->GetColor().r, 0.75f, 1e-4) << "unscaled time: a quarter of the way";
    EXPECT_EQ(cr->GetColor().a, 1) << "alpha kept without useAlpha";
    w.engine.Step(0.1f);
    w.engine.Step(0.1f);
    w.engine.Step(0.1f);
    EXPECT_NEAR(cr->GetColor().r, 0, 1e-4);
    EXPECT_EQ(img->color(), (Color{1, 1, 1, 1})) << "the graphic's own colour is untouched";

    // Starts from the tint the first fade left, red 0 and alpha 1. At 0.15 / 0.4 = 0.375, red is
    // 0.375 and alpha 1 - 0.5 * 0.375 = 0.8125.
    img->CrossFadeColor({1, 1, 1, 0.5f}, 0.4f, false, true);
    w.engine.Step(0.1f);
    w.engine.Step(0.2f);
    EXPECT_NEAR(cr->GetColor().r, 0.375f, 1e-4) << "scaled time: 0.05 + 0.1 of 0.4 s";
    EXPECT_NEAR(cr->GetColor().a, 0.8125f, 1e-4);
    img->CrossFadeColor({0, 1, 0, 1}, 0, true, true);
    EXPECT_EQ(cr->GetColor(), (Color{0, 1, 0, 1})) << "no duration: at once";
    // The replaced fade had 0.25 s left; if it survived, it would pull the tint off green in this
    // frame.
    w.engine.Step(0.1f);
    EXPECT_EQ(cr->GetColor(), (Color{0, 1, 0, 1})) << "the earlier fade was replaced";
}

TEST(GraphicTest, ImageFillAndNativeSize)
{
    CanvasWorld w;
    auto img = w.Img("img", {0, 0}, {100, 40});
    img->set_type(Image::Type::Filled);
    img->set_fillAmount(0.25f);
    w.engine.Step();
    auto& v = img->canvasRenderer()->mesh().vertices;
    ASSERT_EQ(v.size(), 4u);
    // The filled part runs from -50 to -25, 25 of 100 wide. The texture coordinate is cut at the
    // same fraction, so the picture is cropped, not squeezed.
    EXPECT_NEAR(v[2].position.x, -25, 1e-3) << "a quarter from the left";
    EXPECT_NEAR(v[2].uv0.x, 0.25f, 1e-3);
    img->set_fillAmount(-3);
    EXPECT_EQ(img->fillAmount(), 0);
    w.engine.Step();
    EXPECT_TRUE(img->canvasRenderer()->mesh().vertices.empty());

    auto sprite = Sprite::Create(nullptr, {0, 0, 64, 32}, {0.5f, 0.5f}, 50);
    img->set_sprite(sprite);
    // 64 x 32 at 50 pixels per unit scales by 100 / 50 = 2. The size comes from the sprite's
    // rectangle, so a null texture is enough.
    img->SetNativeSize();
    EXPECT_EQ(RectOf(img->gameObjectPtr())->sizeDelta(), (Vector2{128, 64})) << "100 / pixelsPerUnit";
    EXPECT_THROW(Sprite::Create(nullptr, {0, 0, -1, 1}), std::invalid_argument);
}
