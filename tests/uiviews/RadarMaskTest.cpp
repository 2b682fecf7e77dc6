// The radar chart's buffers, the soft mask's material values and the hole image's stencil
// variants, on an overlay canvas over a 1080 x 1920 screen (one world unit per pixel).
#include <gtest/gtest.h>

#include <cmath>

#include "Framework/UI/HoleImage.h"
#include "Framework/UI/UIRadarDrawView.h"
#include "Framework/UI/UISoftMask.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "render/Material.h"
#include "render/Shader.h"
#include "ui/Canvas.h"
#include "ui/CanvasRenderer.h"
#include "ui/LayoutRect.h"
#include "ui/StencilMask.h"

using namespace engine;
using tessary::HoleImage;
using tessary::UIRadarDrawView;
using tessary::UISoftMask;

namespace {

// Fixture base for the whole set of tests: it owns an engine and a canvas, and hands out
// rectangles parented to that canvas. Radar and Masks derive from it, so a test builds its scene
// through Rect() and then either asks a component directly for its result or calls engine.Step()
// to run a frame. The engine is declared before the canvas objects, so it is constructed first and
// destroyed last.
struct Screen1080
{
    Engine engine;
    std::shared_ptr<GameObject> canvasObject = GameObject::Create("Canvas");
    std::shared_ptr<Canvas> canvas = canvasObject->AddComponent<Canvas>();

    // Stderr logging is off only while a fixture is alive. The destructor turns it on without
    // restoring an earlier state, so with two fixtures in one scope the first to die turns it on
    // for both.
    Screen1080() { Debug::SetStderrEnabled(false); }
    ~Screen1080() { Debug::SetStderrEnabled(true); }

    LayoutRect* Root() const { return canvasObject->transform()->asLayoutRect(); }
    // A null parent means the canvas itself. The LayoutRect is added before the transform is used,
    // because asLayoutRect() is dereferenced right below.
    std::shared_ptr<GameObject> Rect(const std::string& name, Vector2 pos, Vector2 size, Transform* parent = nullptr)
    {
        auto go = GameObject::Create(name);
        go->AddComponent<LayoutRect>();
        go->transform()->SetParent(parent ? parent : Root(), false);
        auto* r = go->transform()->asLayoutRect();
        r->set_anchoredPosition(pos);
        r->set_sizeDelta(size);
        return go;
    }
    // Turns the raw pointer from asLayoutRect() into one that shares ownership with the object, so
    // that it can be stored in the radar's point list. The cast is needed because
    // shared_from_this() returns a pointer to a base type.
    std::shared_ptr<LayoutRect> RectPtr(const std::shared_ptr<GameObject>& go)
    {
        return std::static_pointer_cast<LayoutRect>(go->transform()->asLayoutRect()->shared_from_this());
    }
};

// A 200 x 200 radar in the middle of the screen, centred on the origin of its own space,
// with axis points (as siblings) at the given local positions.
struct Radar : Screen1080
{
    std::shared_ptr<UIRadarDrawView> view;
    std::vector<std::shared_ptr<LayoutRect>> points;
    std::shared_ptr<LayoutRect> centre;

    explicit Radar(std::vector<Vector2> at, Vector2 size = {200, 200})
    {
        view = Rect("radar", {0, 0}, size)->AddComponent<UIRadarDrawView>();
        // Centre and axis points are children of the canvas, not of the radar. With the radar at
        // the canvas origin, their anchored positions equal the radar's local coordinates, so
        // expected vertices can be written as plain numbers.
        centre = RectPtr(Rect("centre", {0, 0}, {1, 1}));
        for (size_t i = 0; i < at.size(); ++i)
            points.push_back(RectPtr(Rect("axis" + std::to_string(i), at[i], {1, 1})));
        view->SetPoints(points);
        view->set_centerPoint(centre);
    }
    // Calls the mesh code directly, with no frame step, so it sees the current fractions even when
    // they were set without a refresh. The frame-driven path is covered by
    // RebuildsAfterRefreshOrColourOnly.
    UIMesh Build()
    {
        VertexBuilder vb;
        view->PopulateMesh(vb);
        return vb.mesh();
    }
};

// Four points lie 100 units out along the main axes, on the edge of the 200 x 200 rectangle. The
// fifth is off-axis, which makes the polygon irregular.
const std::vector<Vector2> kFive = {{100, 0}, {0, 100}, {-100, 0}, {0, -100}, {80, -80}};

void ExpectAt(const UIVertex& v, float x, float y, const char* what)
{
    EXPECT_NEAR(v.position.x, x, 1e-3) << what;
    EXPECT_NEAR(v.position.y, y, 1e-3) << what;
    EXPECT_EQ(v.position.z, 0) << what;
}

} // namespace

TEST(UIRadarDrawView, FewerThanThreePointsOrAMissingPointDrawNothing)
{
    Radar two({{100, 0}, {0, 100}});
    two.view->SetPercentage(0, 1, false);
    EXPECT_TRUE(two.Build().vertices.empty()) << "not even the outline";

    Radar noCentre(kFive);
    noCentre.view->set_centerPoint(nullptr);
    EXPECT_TRUE(noCentre.Build().vertices.empty());

    Radar deadAxis(kFive);
    // The pointer kept in points stays non-null after this, so the case is about a destroyed axis
    // and not a null one.
    Object::DestroyImmediate(deadAxis.points[2]->gameObject()->shared_from_this());
    EXPECT_TRUE(deadAxis.Build().vertices.empty());
}

TEST(UIRadarDrawView, FiveAxesWithOutline)
{
    Radar r(kFive);
    r.view->SetPercentage(0, 1, false);
    // Out-of-range fractions are clamped when stored: 1.5 reads back as 1 and -0.2 as 0 below.
    r.view->SetPercentage(1, 1.5f, false);  // on the axis point
    r.view->SetPercentage(2, -0.2f, false); // on the centre
    r.view->SetPercentage(3, 0.5f, false);
    // axis 4 has no entry: on the centre
    r.view->SetPercentage(5, 0.7f, false); // the count itself: ignored
    r.view->SetPercentage(-1, 0.7f, false);
    EXPECT_EQ(r.view->GetPercentage(1), 1.0f);
    EXPECT_EQ(r.view->GetPercentage(2), 0.0f);
    EXPECT_EQ(r.view->GetPercentage(5), 0.0f);

    UIMesh m = r.Build();
    // One centre and five corners for the fill, then four vertices for each of the five outline
    // edges.
    ASSERT_EQ(m.vertices.size(), 6u + 20u);
    // Five fan triangles plus two triangles for each outline quad, three indices each: 45 in all.
    ASSERT_EQ(m.indices.size(), 3u * (5 + 10));
    const std::vector<int> fan(m.indices.begin(), m.indices.begin() + 15);
    EXPECT_EQ(fan, (std::vector<int>{0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5, 0, 5, 1})) << "closes with (0, n, 1)";
    // Outline indices start at 6, right after the fill vertices. Each quad is split along the
    // diagonal from its first to its third vertex.
    EXPECT_EQ(std::vector<int>(m.indices.begin() + 15, m.indices.begin() + 21), (std::vector<int>{6, 7, 8, 8, 9, 6}));

    ExpectAt(m.vertices[0], 0, 0, "centre");
    ExpectAt(m.vertices[1], 100, 0, "fraction 1");
    ExpectAt(m.vertices[2], 0, 100, "fraction 1.5");
    ExpectAt(m.vertices[3], 0, 0, "fraction -0.2");
    ExpectAt(m.vertices[4], 0, -50, "fraction 0.5");
    ExpectAt(m.vertices[5], 0, 0, "no fraction");

    // Texture coordinates: the centre at the middle, a corner relative to the rectangle.
    EXPECT_EQ(m.vertices[0].uv0, (Vector4{0.5f, 0.5f, 0, 0}));
    // Corner (100, 0) lies 100 right of the centre in a rectangle 200 wide: 0.5 + 100 / 200 = 1.
    // For vertex 4 at (0, -50) the y value is 0.5 - 50 / 200 = 0.25.
    EXPECT_NEAR(m.vertices[1].uv0.x, 1.0f, 1e-6);
    EXPECT_NEAR(m.vertices[1].uv0.y, 0.5f, 1e-6);
    EXPECT_NEAR(m.vertices[4].uv0.y, 0.25f, 1e-6);

    // Fill vertices are default vertices in the fill colour (0.89, 1, 0.76, 0.5).
    for (int i = 0; i < 6; ++i)
    {
        // Channels are rounded, not cut off: 0.89 * 255 = 226.95 gives 227 and 0.5 * 255 = 127.5
        // gives 128.
        EXPECT_EQ(m.vertices[size_t(i)].color, (Color32{227, 255, 194, 128})) << i;
        EXPECT_EQ(m.vertices[size_t(i)].normal, (Vector3{0, 0, -1}));
    }
    // The first edge, (100, 0) to (0, 100), width 2: offset (-0.7071, -0.7071).
    const float k = std::sqrt(0.5f);
    // The offset has length 1, half the width, and is applied to both sides of the edge. The order
    // p1 - o, p1 + o, p2 + o, p2 - o walks around the quad, which the index pattern 6, 7, 8, 8, 9,
    // 6 relies on.
    ExpectAt(m.vertices[6], 100 + k, k, "p1 - o");
    ExpectAt(m.vertices[7], 100 - k, -k, "p1 + o");
    ExpectAt(m.vertices[8], -k, 100 - k, "p2 + o");
    ExpectAt(m.vertices[9], k, 100 + k, "p2 - o");
    for (size_t i = 6; i < m.vertices.size(); ++i)
    {
        const UIVertex& v = m.vertices[i];
        EXPECT_EQ(v.color, (Color32{255, 236, 195, 128})) << i;
        EXPECT_EQ(v.normal, (Vector3{0, 0, 0})) << "outline attributes are zero";
        EXPECT_EQ(v.tangent, (Vector4{0, 0, 0, 0}));
        EXPECT_EQ(v.uv0, (Vector4{0, 0, 0, 0}));
    }
}

TEST(UIRadarDrawView, OutlineWidthZeroAndAllFractionsZero)
{
    Radar r(kFive);
    // A width of zero drops the outline vertices altogether instead of adding flat quads.
    r.view->set_frameWidth(0);
    UIMesh m = r.Build();
    EXPECT_EQ(m.vertices.size(), 6u) << "the fill only";
    EXPECT_EQ(m.indices.size(), 15u);

    r.view->set_frameWidth(2);
    m = r.Build();
    // No fraction has been set, so each edge has zero length and no direction. The quads are still
    // emitted, and a NaN from normalising such an edge would fail the position checks below.
    ASSERT_EQ(m.vertices.size(), 26u);
    for (auto& v : m.vertices)
        ExpectAt(v, 0, 0, "every corner and every degenerate quad sits on the centre");
}

TEST(UIRadarDrawView, CentreIsItsAnchoredPositionAndAFlatRectGivesHalfTextureCoordinates)
{
    // Zero width would mean dividing by zero for the x texture coordinate. The radar falls back to
    // 0.5 there, while y is still computed from the height of 200.
    Radar r(kFive, {0, 200});
    r.centre->set_anchoredPosition({10, -20});
    for (int i = 0; i < 5; ++i)
        r.view->SetPercentage(i, 1, false);
    UIMesh m = r.Build();
    ASSERT_EQ(m.vertices.size(), 26u);
    ExpectAt(m.vertices[0], 10, -20, "the anchored position, taken as a local point");
    ExpectAt(m.vertices[1], 100, 0, "a fraction of 1 reaches the axis point");
    for (int i = 1; i <= 5; ++i)
    {
        EXPECT_EQ(m.vertices[size_t(i)].uv0.x, 0.5f) << "zero width";
        EXPECT_TRUE(std::isfinite(m.vertices[size_t(i)].uv0.y));
    }
    // Texture coordinates are measured from the centre point, not from the rectangle's middle: the
    // corner at y = 0 is 20 above the centre at y = -20, so the value is 0.5 + 20 / 200 = 0.6.
    EXPECT_NEAR(m.vertices[1].uv0.y, (100 + 0 + 20) / 200.0f, 1e-6);
}

TEST(UIRadarDrawView, RebuildsAfterRefreshOrColourOnly)
{
    Radar r(kFive);
    r.engine.Step();
    auto cr = r.view->gameObject()->GetComponent<CanvasRenderer>();
    ASSERT_EQ(cr->mesh().vertices.size(), 26u);
    // Taken as a baseline, so the checks below count only the rebuilds made after the first frame.
    const int built = r.view->rebuildCount();

    r.view->SetPercentage(0, 1, false);
    r.engine.Step();
    EXPECT_EQ(r.view->rebuildCount(), built) << "no refresh asked";
    // The fraction is stored, but the renderer keeps the old mesh, in which this corner still sits
    // on the centre.
    EXPECT_NEAR(cr->mesh().vertices[1].position.x, 0, 1e-4);

    // The refresh rebuilds the whole mesh, so it also picks up the fraction of axis 0 stored
    // earlier.
    r.view->SetPercentage(1, 0.5f, true);
    r.engine.Step();
    EXPECT_EQ(r.view->rebuildCount(), built + 1);
    EXPECT_NEAR(cr->mesh().vertices[1].position.x, 100, 1e-4) << "the earlier fraction counts now";
    EXPECT_NEAR(cr->mesh().vertices[2].position.y, 50, 1e-4);

    r.view->set_FillColor({1, 0, 0, 1});
    r.engine.Step();
    EXPECT_EQ(r.view->rebuildCount(), built + 2);
    EXPECT_EQ(cr->mesh().vertices[0].color, (Color32{255, 0, 0, 255}));
}

TEST(UISoftMask, WritesScreenBoundsAndEdgesOnceTheRectHasChanged)
{
    Screen1080 w;
    auto go = w.Rect("mask", {0, 0}, {200, 100});
    auto mask = go->AddComponent<UISoftMask>();
    auto mat = std::make_shared<Material>(Shader::Register("Test/SoftMask", {}, {}));
    mask->currentMaterial = mat;
    // A softness of zero is not passed on as zero: the check on _SoftEdge expects 0.01 for this
    // edge.
    mask->softLeft = 0;
    mask->softRight = 20;
    mask->softUp = 30;
    mask->softDown = 40;
    w.engine.Step();
    auto* rect = go->transform()->asLayoutRect();
    rect->set_hasChanged(false);
    // A marker no on-screen rectangle can produce. If it survives a frame, the mask did not write
    // the material.
    mat->SetVector("_Min", {-1, -1, -1, -1});
    w.engine.Step();
    w.engine.Step();
    EXPECT_EQ(mat->GetVector("_Min"), (Vector4{-1, -1, -1, -1})) << "nothing written before the rect changes";

    rect->set_anchoredPosition({10, 0});
    w.engine.Step();
    const float W = 1080, H = 1920;
    auto near4 = [](Vector4 a, Vector4 b) {
        return std::fabs(a.x - b.x) < 1e-6f && std::fabs(a.y - b.y) < 1e-6f && a.z == b.z && a.w == b.w;
    };
    // The rectangle's centre moves to (550, 960), so it spans x 450 to 650 and y 910 to 1010.
    // Dividing by the screen size gives fractions of the screen.
    EXPECT_TRUE(near4(mat->GetVector("_Min"), {450 / W, 910 / H, 0, 0}));
    EXPECT_TRUE(near4(mat->GetVector("_Max"), {650 / W, 1010 / H, 0, 0}));
    EXPECT_TRUE(near4(mat->GetVector("_SoftEdge"), {0.01f / W, 20 / H, 30 / W, 40 / H}))
        << "the right edge over the height, the upper edge over the width";

    // The flag is never cleared: the material is written again every frame.
    for (int i = 0; i < 3; ++i)
    {
        mat->SetVector("_Min", {-1, -1, -1, -1});
        w.engine.Step();
        EXPECT_TRUE(near4(mat->GetVector("_Min"), {450 / W, 910 / H, 0, 0})) << i;
    }
    EXPECT_TRUE(rect->hasChanged());
}

namespace {

// Masks nested `depth` deep below the canvas, each an image with a stencil mask.
struct Masks : Screen1080
{
    std::shared_ptr<Material> base = std::make_shared<Material>(Shader::Register("UI/Default", {}, {}));
    std::vector<std::shared_ptr<StencilMask>> masks;
    // Returns the innermost transform, to be used as the parent of whatever should be masked.
    // Masks are appended over successive calls, so masks[0] is the outermost of the first call.
    Transform* Nest(int depth, Transform* parent = nullptr)
    {
        Transform* at = parent ? parent : Root();
        for (int i = 0; i < depth; ++i)
        {
            auto go = Rect("mask" + std::to_string(masks.size()), {0, 0}, {400, 400}, at);
            go->AddComponent<Image>()->set_material(base);
            masks.push_back(go->AddComponent<StencilMask>());
            at = go->transform();
        }
        return at;
    }
    // Every graphic gets the same base material, so comparing pointers with base tells whether a
    // stencil variant was made.
    template <class T>
    std::shared_ptr<T> Graphic(Transform* parent)
    {
        auto g = Rect("graphic", {0, 0}, {100, 100}, parent)->AddComponent<T>();
        g->set_material(base);
        return g;
    }
};

} // namespace

TEST(HoleImage, StencilVariantsByDepth)
{
    struct Case
    {
        // Each enclosing mask adds one low bit, so bits is 2^depth - 1: three masks give 7.
        int depth, bits;
    } cases[] = {{0, 0}, {1, 1}, {2, 3}, {3, 7}};
    for (auto& c : cases)
    {
        Masks w;
        auto hole = w.Graphic<HoleImage>(w.Nest(c.depth));
        auto image = w.Graphic<Image>(hole->transform()->parent());
        // Must come before stencilValue() is read, since asking for the material is what computes
        // the depth.
        auto m = hole->materialForRendering();
        EXPECT_EQ(hole->stencilValue(), c.depth);
        if (c.depth == 0)
        {
            EXPECT_EQ(m, w.base) << "outside masks it renders as a plain image";
            EXPECT_EQ(image->materialForRendering(), w.base);
            continue;
        }
        ASSERT_NE(m, w.base) << c.depth;
        EXPECT_EQ(m->GetInt("_Stencil"), c.bits) << c.depth;
        EXPECT_EQ(m->GetInt("_StencilReadMask"), c.bits);
        EXPECT_EQ(m->GetInt("_StencilWriteMask"), 0);
        EXPECT_EQ(m->GetInt("_StencilOp"), int(StencilOp::Keep));
        // At depth 2 a pixel holding 3, inside both masks, fails this test and the hole is not
        // drawn there; a pixel holding 1 passes. The plain image below tests for equality and does
        // the reverse.
        EXPECT_EQ(m->GetInt("_StencilComp"), 6) << "not-equal";
        EXPECT_EQ(m->GetInt("_ColorMask"), 15);
        EXPECT_EQ(m->hideFlags, HideFlags::HideAndDontSave);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(hole->materialForRendering(), m);
        EXPECT_EQ(StencilMaterialCache::Count(m), 1) << "repeated requests keep one count";

        auto plain = image->materialForRendering();
        EXPECT_EQ(plain->GetInt("_StencilComp"), 3) << "the toolkit's own graphics test equal";
        EXPECT_EQ(plain->GetInt("_Stencil"), c.bits);

        hole->set_enabled(false);
        EXPECT_EQ(StencilMaterialCache::Count(m), 0) << "released when disabled";
        // The test still holds a pointer to m, so the object exists in memory, but the cache has
        // destroyed it as an engine object.
        EXPECT_FALSE(m->IsAlive());
    }
}

TEST(StencilMask, MaskMaterialsDepthUpToTheSortOverrideCanvasAndRaycasts)
{
    Masks w;
    Transform* inner = w.Nest(2);
    auto top = w.masks[0]->graphic()->materialForRendering();
    EXPECT_EQ(top->GetInt("_Stencil"), 1);
    EXPECT_EQ(top->GetInt("_StencilOp"), 2) << "replace";
    EXPECT_EQ(top->GetInt("_StencilComp"), 8) << "always";
    EXPECT_EQ(top->GetInt("_ColorMask"), 15);
    auto second = w.masks[1]->graphic()->materialForRendering();
    EXPECT_EQ(second->GetInt("_Stencil"), 3);
    // Only the outer mask's bit is compared: 3 & 1 equals the stored 1 where the outer mask was
    // drawn. There the write mask of 3 lets both bits be stored, so the inner mask never marks
    // pixels outside the outer one.
    EXPECT_EQ(second->GetInt("_StencilReadMask"), 1);
    EXPECT_EQ(second->GetInt("_StencilWriteMask"), 3);
    EXPECT_EQ(second->GetInt("_StencilComp"), 3);
    // Hiding the graphic turns off colour output only.
    w.masks[0]->set_showMaskGraphic(false);
    EXPECT_EQ(w.masks[0]->graphic()->materialForRendering()->GetInt("_ColorMask"), 0);

    // A sort-override canvas below the masks starts the count again.
    auto sub = w.Rect("sub", {0, 0}, {300, 300}, inner);
    sub->AddComponent<Canvas>()->set_overrideSorting(true);
    // Three masks lie above the hole, but the two beyond the sort-override canvas are not counted.
    auto hole = w.Graphic<HoleImage>(w.Nest(1, sub->transform()));
    hole->materialForRendering();
    EXPECT_EQ(hole->stencilValue(), 1);

    // A mask enabled above later is counted once the graphic recomputes.
    auto plain = w.Graphic<Image>(inner);
    plain->materialForRendering();
    EXPECT_EQ(plain->stencilValue(), 2);
    // The graphic stays a child of the disabled mask, which merely stops counting. The cached
    // value of 2 remains until the next material request.
    w.masks[1]->set_enabled(false);
    EXPECT_TRUE(plain->shouldRecalculateStencil());
    plain->materialForRendering();
    EXPECT_EQ(plain->stencilValue(), 1);

    // The mask passes hits inside its rectangle only (screen centre 540, 960; 400 x 400).
    EXPECT_TRUE(w.masks[0]->IsRaycastLocationValid({540 + 150, 960}, nullptr));
    EXPECT_FALSE(w.masks[0]->IsRaycastLocationValid({540 + 250, 960}, nullptr));
}
