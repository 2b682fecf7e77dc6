// Layout rectangles: geometry from anchors, pivots and offsets, parent resizes, local
// position write-back, world corners; canvases over the screen and the scaler's formula.
#include <gtest/gtest.h>

#include <cmath>

#include "UiTestSupport.h"
#include "engine/Instantiate.h"
#include "engine/Screen.h"

using namespace engine;
using uitest::CanvasWorld;
using uitest::RectOf;

namespace {

void ExpectRect(Rect a, Rect b, const std::string& what)
{
    EXPECT_NEAR(a.x, b.x, 1e-3) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3) << what;
    EXPECT_NEAR(a.width, b.width, 1e-3) << what;
    EXPECT_NEAR(a.height, b.height, 1e-3) << what;
}

} // namespace

TEST(LayoutTest, GeometryFromAnchorsPivotsAndOffsets)
{
    CanvasWorld w;
    // Parent: 200 x 100, pivot at its lower-left corner, so its rect min is (0, 0).
    auto parent = w.Rect("parent", {0, 0}, {200, 100});
    RectOf(parent)->set_pivot({0, 0});
    // Size is the anchor span plus sizeDelta; offsets run from the anchors to the rectangle's
    // lower-left and upper-right corners. For "stretched": 200 - 20 = 180 by 100 - 10 = 90,
    // leaving 10 and 5 free at the edges, hence (10, 5) and (-10, -5).
    struct Case
    {
        const char* name;
        Vector2 anchorMin, anchorMax, pivot, anchored, sizeDelta;
        // Measured from the parent's pivot to the child's own pivot. In "stretched x, pivot right"
        // the reference point is the right anchor at 200, and -5 gives 195.
        Vector2 localPos; // expected
        // Relative to the child's own pivot, so a right-hand pivot and width 200 put x at -200.
        Rect rect;        // expected
        Vector2 offsetMin, offsetMax;
    } cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {40, 20}, {100, 50}, {-20, -10, 40, 20},
            {-20, -10}, {20, 10}},
        {"corner pivot", {0, 0}, {0, 0}, {0, 0}, {10, 5}, {40, 20}, {10, 5}, {0, 0, 40, 20}, {10, 5}, {50, 25}},
        {"stretched", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -10}, {100, 50}, {-90, -45, 180, 90},
            {10, 5}, {-10, -5}},
        {"stretched x, pivot right", {0, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-5, 0}, {0, 30}, {195, 50},
            {-200, -15, 200, 30}, {-5, -15}, {-5, 15}},
        {"top-right anchor", {1, 1}, {1, 1}, {1, 1}, {0, 0}, {50, 50}, {200, 100}, {-50, -50, 50, 50},
            {-50, -50}, {0, 0}},
    };
    for (auto& c : cases)
    {
        auto go = w.Rect(c.name, {0, 0}, {0, 0}, parent->transform());
        auto* r = RectOf(go);
        r->set_anchorMin(c.anchorMin);
        r->set_anchorMax(c.anchorMax);
        r->set_pivot(c.pivot);
        // Written after anchors and pivot, so position and size hold the case's values whatever
        // the earlier setters did to them.
        r->set_anchoredPosition(c.anchored);
        r->set_sizeDelta(c.sizeDelta);
        EXPECT_NEAR(r->localPosition().x, c.localPos.x, 1e-3) << c.name;
        EXPECT_NEAR(r->localPosition().y, c.localPos.y, 1e-3) << c.name;
        ExpectRect(r->rect(), c.rect, c.name);
        EXPECT_NEAR(r->offsetMin().x, c.offsetMin.x, 1e-3) << c.name;
        EXPECT_NEAR(r->offsetMin().y, c.offsetMin.y, 1e-3) << c.name;
        EXPECT_NEAR(r->offsetMax().x, c.offsetMax.x, 1e-3) << c.name;
        EXPECT_NEAR(r->offsetMax().y, c.offsetMax.y, 1e-3) << c.name;

        // Offsets written back give the same rectangle.
        Vector2 omin = r->offsetMin(), omax = r->offsetMax();
        // Moving one corner changes size and anchored position together. For "centred" the width
        // grows from 40 to 43 while the right edge stays at 20.
        r->set_offsetMin({omin.x - 3, omin.y});
        EXPECT_NEAR(r->offsetMax().x, omax.x, 1e-3) << c.name << ": offsetMin keeps the other corner";
        EXPECT_NEAR(r->offsetMin().x, omin.x - 3, 1e-3) << c.name;
        r->set_offsetMax({omax.x, omax.y + 4});
        EXPECT_NEAR(r->offsetMin().x, omin.x - 3, 1e-3) << c.name << ": offsetMax keeps the other corner";
        EXPECT_NEAR(r->offsetMax().y, omax.y + 4, 1e-3) << c.name;
    }
}

TEST(LayoutTest, ParentResizeMovesStretchedChildrenAtOnce)
{
    CanvasWorld w;
    auto parent = w.Rect("parent", {0, 0}, {200, 100});
    auto stretched = w.Rect("stretched", {0, 0}, {0, 0}, parent->transform());
    auto right = w.Rect("right", {0, 0}, {10, 10}, parent->transform());
    auto grand = w.Rect("grand", {0, 0}, {0, 0}, stretched->transform());
    RectOf(stretched)->set_anchorMin({0, 0});
    RectOf(stretched)->set_anchorMax({1, 1});
    RectOf(grand)->set_anchorMin({0, 0});
    RectOf(grand)->set_anchorMax({1, 0});
    RectOf(right)->set_anchorMin({1, 0.5f});
    RectOf(right)->set_anchorMax({1, 0.5f});
    EXPECT_NEAR(RectOf(right)->localPosition().x, 100, 1e-3);

    // No frame is stepped before the checks, so the setter itself must carry the change down the
    // tree. The right edge goes from 200 / 2 = 100 to 400 / 2 = 200.
    RectOf(parent)->set_sizeDelta({400, 100});
    EXPECT_NEAR(RectOf(stretched)->rect().width, 400, 1e-3) << "stretched child follows";
    EXPECT_NEAR(RectOf(grand)->rect().width, 400, 1e-3) << "and its own stretched child";
    EXPECT_NEAR(RectOf(right)->localPosition().x, 200, 1e-3) << "edge-anchored child moves";
    EXPECT_NEAR(RectOf(right)->rect().width, 10, 1e-3) << "fixed size kept";
}

TEST(LayoutTest, LocalAndWorldWritesGoBackToTheAnchoredPosition)
{
    CanvasWorld w;
    auto parent = w.Rect("parent", {0, 0}, {200, 100});
    auto child = w.Rect("child", {0, 0}, {20, 20}, parent->transform());
    auto* r = RectOf(child);
    r->set_anchorMin({0, 0});
    r->set_anchorMax({0, 0});
    // The anchors sit at the parent's lower-left corner, (-100, -50) from its centre: -50 + 100 =
    // 50 and 10 + 50 = 60. z has no anchored counterpart and passes straight through.
    r->set_localPosition({-50, 10, 7});
    EXPECT_NEAR(r->anchoredPosition().x, 50, 1e-3) << "-50 from the parent's centre is 50 from its left edge";
    EXPECT_NEAR(r->anchoredPosition().y, 60, 1e-3);
    EXPECT_NEAR(r->localPosition().z, 7, 1e-3);
    r->set_position(RectOf(parent)->TransformPoint({0, 0, 0}));
    EXPECT_NEAR(r->anchoredPosition().x, 100, 1e-3);
    // Corner 0 is the lower left and corner 2 the upper right; each lies half of 20 from the
    // centre on both axes.
    auto corners = r->GetWorldCorners();
    Vector3 centre = RectOf(parent)->position();
    EXPECT_NEAR(corners[0].x, centre.x - 10, 1e-3);
    EXPECT_NEAR(corners[2].y, centre.y + 10, 1e-3);

    // Re-parenting with the world position kept writes the anchored values for the new parent.
    auto other = w.Rect("other", {300, 0}, {50, 50});
    Vector3 before = r->position();
    r->SetParent(other->transform(), true);
    EXPECT_NEAR(r->position().x, before.x, 1e-3);
    // The child keeps its lower-left anchors, now in a 50-wide parent whose left edge is 25 from
    // its centre. With centres at 500 and 800: 500 - 800 + 25 = -275.
    EXPECT_NEAR(r->anchoredPosition().x, before.x - RectOf(other)->position().x + 25, 1e-3);
}

TEST(LayoutTest, AddingALayoutRectReplacesThePlainTransform)
{
    CanvasWorld w;
    auto parent = GameObject::Create("p");
    auto go = GameObject::Create("go");
    auto kid = GameObject::Create("kid");
    go->transform()->SetParent(parent->transform());
    kid->transform()->SetParent(go->transform());
    // Shared ownership keeps the old transform's memory valid after it is replaced, so IsAlive()
    // can still be asked.
    auto old = std::static_pointer_cast<Transform>(go->transform()->shared_from_this());
    auto img = go->AddComponent<Image>();
    // Fetched again because a pointer from before AddComponent refers to the replaced transform.
    // The new one takes over the parent and child links.
    auto* r = dynamic_cast<LayoutRect*>(go->transform());
    ASSERT_TRUE(r) << "a graphic brings its layout rectangle";
    EXPECT_FALSE(old->IsAlive());
    EXPECT_EQ(r->parent(), parent->transform());
    EXPECT_EQ(parent->transform()->GetChild(0), r);
    EXPECT_EQ(kid->transform()->parent(), r);
    EXPECT_TRUE(go->GetComponent<CanvasRenderer>()) << "and its canvas renderer";

    auto copy = Instantiate(go);
    EXPECT_TRUE(dynamic_cast<LayoutRect*>(copy->transform())) << "copies keep the layout rectangle";
    EXPECT_EQ(copy->GetComponents<CanvasRenderer>().size(), 1u);
}

TEST(LayoutTest, RootCanvasCoversTheScreenAtItsScale)
{
    CanvasWorld w;
    auto* root = w.Root();
    ExpectRect(root->rect(), {-500, -400, 1000, 800}, "overlay, scale 1");
    EXPECT_NEAR(root->position().x, 500, 1e-3);

    auto scaler = w.canvasObject->AddComponent<CanvasScaler>();
    scaler->set_uiScaleMode(ScaleMode::ScaleWithScreenSize);
    scaler->set_referenceResolution({500, 200});
    scaler->set_matchWidthOrHeight(0.5f);
    // 2 ^ lerp(log2(1000/500), log2(800/200), 0.5) = 2 ^ 1.5
    const float s = std::exp2(1.5f);
    EXPECT_NEAR(w.canvas->scaleFactor(), s, 1e-4);
    // The rectangle is in canvas units, so it shrinks as the scale grows: 1000 / 2.83 is about
    // 354, and times the scale it covers 1000 pixels again.
    ExpectRect(root->rect(), {-500 / s, -400 / s, 1000 / s, 800 / s}, "scaled at once");
    EXPECT_NEAR(root->lossyScale().x, s, 1e-4);

    // Match 0 takes the width ratio alone, 1000 / 500 = 2, and match 1 the height ratio, 800 / 200
    // = 4. In the third case the logarithms are 2 and 0, which blend to 1.5.
    struct Case
    {
        float match, w, h, expected;
    } cases[] = {{0, 1000, 800, 2}, {1, 1000, 800, 4}, {0.25f, 2000, 200, std::exp2(2 * 0.75f + 0 * 0.25f)}};
    for (auto& c : cases)
    {
        scaler->set_matchWidthOrHeight(c.match);
        EXPECT_NEAR(scaler->ScaleFor(c.w, c.h), c.expected, 1e-4) << c.match;
    }

    // A screen change reaches the canvas and the children hanging on its edges at once.
    scaler->set_matchWidthOrHeight(0);
    auto edge = w.Rect("edge", {0, 0}, {10, 10});
    RectOf(edge)->set_anchorMin({1, 1});
    RectOf(edge)->set_anchorMax({1, 1});
    // With match 0 only the width counts: 2000 / 500 = 4, giving 500 x 200 units. The corner child
    // is 250 units right of the centre: 1000 + 250 * 4 = 2000.
    Screen::SetSize(2000, 800);
    EXPECT_NEAR(w.canvas->scaleFactor(), 4, 1e-4);
    ExpectRect(root->rect(), {-250, -100, 500, 200}, "after the resize");
    EXPECT_NEAR(RectOf(edge)->position().x, 2000, 1e-2) << "the top-right child sits at the screen corner";
    EXPECT_NEAR(RectOf(edge)->position().y, 800, 1e-2);
}
