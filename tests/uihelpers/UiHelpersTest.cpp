// The scene-object helpers (one-axis setters, Euler rotations, Argument, layers, live
// arguments) and the content-size matcher (fitting, the zero-corner rule, refits per frame).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "../ui/UiTestSupport.h"
#include "Framework/Extension/UnityEngineObjectExtention.h"
#include "Framework/UI/UIMatchContentSize.h"
#include "ui/UIWorld.h"

using namespace engine;
using tessary::UIMatchContentSize;
using U = tessary::UnityEngineObjectExtention;
using uitest::CanvasWorld;
using uitest::RectOf;

namespace {

// Compares axis by axis with a tolerance of 0.001, since scales, positions and turned vectors come
// out of float arithmetic.
void Near(Vector3 a, Vector3 b, const std::string& what)
{
    EXPECT_NEAR(a.x, b.x, 1e-3) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3) << what;
    EXPECT_NEAR(a.z, b.z, 1e-3) << what;
}

} // namespace

// The rows share one transform and one image and run in table order. SetAnchoredPositionX leaves x
// at 50, and the GetAnchoredPosition row after it reads that 50 together with the y of 6 from
// creation. Moving or dropping a row can therefore break a later one.
TEST(UiHelpersTest, SettersKeepTheOtherComponentsAndArgumentCoversTheCircle)
{
    CanvasWorld w;
    auto go = GameObject::Create("t");
    Transform* t = go->transform();
    auto img = w.Img("img", {5, 6}, {100, 40});
    LayoutRect* r = RectOf(img->gameObjectPtr());
    struct Case
    {
        const char* name;
        // The lambdas capture the locals by reference, so they may run only while this test's
        // locals exist, as in the loop below.
        std::function<void()> setup, act, check;
    } cases[] = {
        {"SetLocalScale(t, 2)", [&] { t->set_localScale({1, 3, 4}); }, [&] { U::SetLocalScale(t, 2); },
            [&] { Near(t->localScale(), {2, 2, 2}, "uniform"); }},
        {"SetLocalScaleY", [&] { t->set_localScale({1, 3, 4}); }, [&] { U::SetLocalScaleY(t, 9); },
            [&] { Near(t->localScale(), {1, 9, 4}, "y only"); }},
        {"SetPositionY", [&] { t->set_position({1, 2, 3}); }, [&] { U::SetPositionY(t, 7); },
            [&] { Near(t->position(), {1, 7, 3}, "x and z kept"); }},
        {"SetLocalPositionZ", [&] { t->set_localPosition({1, 2, 3}); }, [&] { U::SetLocalPositionZ(t, -1); },
            [&] { Near(t->localPosition(), {1, 2, -1}, "z only"); }},
        {"SetLocalRotationZ", [&] { t->set_localEulerAngles({10, 20, 30}); }, [&] { U::SetLocalRotationZ(t, 90); },
            [&] {
                // Rotations are compared by the angle between them, not by Euler values, because
                // different Euler triples can describe the same rotation.
                Quaternion want = Quaternion::Euler(10, 20, 90);
                EXPECT_LT(Quaternion::Angle(t->localRotation(), want), 1e-2) << "the rotation of (10, 20, 90)";
            }},
        {"SetRotation", [] {}, [&] { U::SetRotation(t, 0, 90, 0); },
            [&] { Near(t->rotation() * Vector3{0, 0, 1}, {1, 0, 0}, "forward turns to +x"); }},
        {"SetPositionAndRotationZ", [&] { t->set_eulerAngles({30, 0, 0}); },
            [&] { U::SetPositionAndRotationZ(t, 1, 2, 3, 40, 50); },
            [&] {
                Near(t->position(), {1, 2, 3}, "position");
                EXPECT_LT(Quaternion::Angle(t->rotation(), Quaternion::Euler(30, 40, 50)), 1e-2) << "x kept";
            }},
        {"SetAnchoredPositionX", [] {}, [&] { U::SetAnchoredPositionX(r, 50); },
            [&] { EXPECT_EQ(r->anchoredPosition(), (Vector2{50, 6})); }},
        {"GetAnchoredPosition", [] {}, [] {},
            [&] {
                // Start values that differ from the expected 50 and 6 show that the call writes
                // both of its output arguments.
                float x = 0, y = 0;
                U::GetAnchoredPosition(r, x, y);
                EXPECT_EQ(x, 50);
                EXPECT_EQ(y, 6);
                EXPECT_EQ(U::GetRectWidth(r), 100);
            }},
        {"SetColorA", [&] { img->set_color({0.1f, 0.2f, 0.3f, 1}); }, [&] { U::SetColorA(img.get(), 0.5f); },
            [&] { EXPECT_EQ(img->color(), (Color{0.1f, 0.2f, 0.3f, 0.5f})); }},
        {"SetFillAmount", [] {}, [&] { U::SetFillAmount(img.get(), 2); }, [&] { EXPECT_EQ(img->fillAmount(), 1); }},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.setup();
        c.act();
        c.check();
    }

    const float pi = 3.1415927f;
    // Angles are in radians. For negative x the result continues past pi instead of jumping: (-1,
    // -1) gives pi + pi/4, about 3.93, where atan2 would give -3pi/4. The straight-down direction
    // stays at -pi/2 and (1, -1) at -pi/4.
    struct Arg
    {
        Vector2 v;
        float angle;
    } args[] = {{{1, 0}, 0}, {{0, 1}, pi / 2}, {{-1, 0}, pi}, {{0, -1}, -pi / 2}, {{-1, -1}, pi + pi / 4},
        {{1, -1}, -pi / 4}};
    for (auto& a : args)
        EXPECT_NEAR(U::Argument(a.v), a.angle, 1e-5) << a.v.x << "," << a.v.y;
    // The zero vector has no direction. NaN never compares equal, even to itself, so isnan is
    // needed here.
    EXPECT_TRUE(std::isnan(U::Argument({0, 0})));
    // 1 * 1 - 0 * 0 = 1: positive when the second vector lies counter-clockwise from the first.
    EXPECT_EQ(U::Cross({1, 0}, {0, 1}), 1);
}

// Three ways of treating an unusable argument are told apart: the queries answer, the setters
// throw, and SetLayer does nothing.
TEST(UiHelpersTest, LiveArgumentsLayersAndNulls)
{
    CanvasWorld w;
    auto go = GameObject::Create("doomed");
    Transform* t = go->transform();
    EXPECT_FALSE(U::IsNull(go.get()));
    EXPECT_TRUE(U::IsGameObject(go.get()));
    EXPECT_FALSE(U::IsGameObject(t));
    Object::DestroyImmediate(go);
    // The shared pointer still holds the C++ object, so go.get() is not a null pointer here.
    // IsNull answers true because the object has been destroyed, not because of the address.
    EXPECT_TRUE(U::IsNull(go.get()));
    EXPECT_TRUE(U::IsNull(nullptr));
    EXPECT_TRUE(U::IsGameObject(go.get())) << "a destroyed object still counts";
    // A plain try block instead of EXPECT_THROW, because the message must also name the helper
    // that was called. If nothing is thrown, ADD_FAILURE fails the test.
    try
    {
        U::SetPositionX(t, 1);
        ADD_FAILURE() << "a destroyed transform was taken";
    }
    catch (const std::invalid_argument& e)
    {
        EXPECT_NE(std::string(e.what()).find("SetPositionX"), std::string::npos) << e.what();
    }
    EXPECT_THROW(U::SetColorRGBA(nullptr, 1, 1, 1, 1), std::invalid_argument);
    EXPECT_THROW(U::SetAnchoredPosition(nullptr, 1, 1), std::invalid_argument);
    EXPECT_NO_THROW(U::SetLayer(go.get(), 3)) << "a destroyed object: nothing";
    EXPECT_NO_THROW(U::SetLayer(nullptr, 3));

    auto root = GameObject::Create("root");
    auto on = GameObject::Create("on");
    auto off = GameObject::Create("off");
    auto under = GameObject::Create("under");
    on->transform()->SetParent(root->transform());
    off->transform()->SetParent(root->transform());
    under->transform()->SetParent(off->transform());
    // Layer 1 differs from both the default 0 and the new 5, so a write to this object could not
    // go unnoticed.
    under->layer = 1;
    off->SetActive(false);
    // The walk downwards stops at an inactive child. `under` has its own active flag on, yet it is
    // not reached, because its parent is off.
    U::SetLayer(root.get(), 5);
    EXPECT_EQ(root->layer, 5);
    EXPECT_EQ(on->layer, 5);
    EXPECT_EQ(off->layer, 0) << "an inactive child and its subtree keep their layer";
    EXPECT_EQ(under->layer, 1);
    U::SetLayer(off.get(), 7);
    EXPECT_EQ(off->layer, 0) << "an object inactive in the hierarchy changes nothing";
}

namespace {

// A matcher on `holder` with children given as lower-left .. upper-right corners (pivot 0,
// anchors at the parent's centre, so the corners are local positions).
struct Fit : CanvasWorld
{
    // The canvas world is the base class and is built first, so the canvas already exists when
    // this rectangle is parented to it. The matcher comes after the holder it is added to.
    std::shared_ptr<GameObject> holder = Rect("holder", {0, 0}, {10, 10});
    std::shared_ptr<UIMatchContentSize> m = holder->AddComponent<UIMatchContentSize>();
    std::shared_ptr<GameObject> Child(Vector2 lb, Vector2 rt, bool active = true)
    {
        // With the pivot at the lower-left corner, size rt - lb and local position lb make the
        // rectangle cover exactly lb to rt.
        auto c = Rect("child", {0, 0}, rt - lb, holder->transform());
        RectOf(c)->set_pivot({0, 0});
        // Set after the pivot, so the final position is lb whatever the pivot change did to it.
        RectOf(c)->set_localPosition({lb.x, lb.y, 0});
        c->SetActive(active);
        return c;
    }
};

} // namespace

// The matched size is the extent of the counted children's corners plus the padding, and the
// result is in the holder's units. CalculateSizeDelta only reports it; RebuildLayout writes it to
// the rectangle.
TEST(UiHelpersTest, MatcherFitsTheActiveChildren)
{
    {
        Fit f;
        f.m->matchWidth = f.m->matchHeight = true;
        f.m->padding = {10, 0};
        f.Child({-50, -20}, {50, 20});
        f.Child({60, -10}, {100, 10});
        // x runs from -50 to 100, which is 150, plus padding 10 makes 160. y runs from -20 to 20,
        // which is 40 with no padding.
        EXPECT_EQ(f.m->CalculateSizeDelta(), (Vector2{160, 40}));
        f.m->RebuildLayout();
        EXPECT_EQ(RectOf(f.holder)->sizeDelta(), (Vector2{160, 40}));
    }
    {
        Fit f; // the zero-corner rule
        f.m->matchWidth = f.m->matchHeight = true;
        f.Child({0, 0}, {100, 50});
        f.Child({20, 10}, {40, 30});
        // A lower-left coordinate of 0 counts as not yet set, so the second child's 20 and 10 take
        // the place of the first child's zeros. The upper corner stays (100, 50), giving 100 - 20
        // = 80 and 50 - 10 = 40.
        EXPECT_EQ(f.m->CalculateSizeDelta(), (Vector2{80, 40}));
    }
    {
        Fit f; // inactive and ignored children leave only the padding; unmatched axes keep
        f.m->matchWidth = true;
        f.m->padding = {7, 3};
        f.Child({0, 0}, {100, 50}, false);
        auto ignored = f.Child({5, 5}, {60, 60});
        // The ignore list is optional and starts without a value, so it has to be created before
        // anything can be added to it.
        f.m->ignoreTransforms.emplace();
        f.m->ignoreTransforms->push_back(std::static_pointer_cast<LayoutRect>(ignored->transform()->shared_from_this()));
        auto plain = GameObject::Create("plain"); // no layout rectangle: not measured
        plain->transform()->SetParent(f.holder->transform());
        // Width is the padding of 7 alone. Height is not matched, so it reports the holder's
        // present 10 and the padding of 3 is not added.
        EXPECT_EQ(f.m->CalculateSizeDelta(), (Vector2{7, 10}));
    }
    {
        Fit f; // children inactive through their parent only still count: their own flag decides
        f.m->matchHeight = true;
        f.Child({5, 5}, {15, 15});
        f.Child({1, 2}, {3, 8});
        // This makes both children inactive in the hierarchy while their own flags stay on. They
        // still count: y runs from 2 to 15, which is 13.
        f.holder->SetActive(false);
        EXPECT_EQ(f.m->CalculateSizeDelta().y, 13);
        f.m->matchHeight = false;
        // With both axes unmatched the answer is zero, not the present size that a single
        // unmatched axis reports.
        EXPECT_EQ(f.m->CalculateSizeDelta(), (Vector2{0, 0})) << "neither axis";
    }
}

// A rebuild request only marks the matcher as dirty. The refit itself runs later, once, either in
// the next frame or when the matcher is enabled, and clears the mark.
TEST(UiHelpersTest, AThousandRequestsGiveOneRefitAndAMissingTargetWarns)
{
    Fit f;
    f.m->matchWidth = true;
    auto child = f.Child({0, 0}, {30, 30});
    // The requests start two levels below the holder, so they have to travel up through the child
    // to reach the matcher.
    auto grand = f.Rect("grand", {0, 0}, {1, 1}, child->transform());
    f.engine.Step();
    const int after = f.m->refitCount();
    EXPECT_EQ(after, 1) << "the first frame fits";
    for (int i = 0; i < 1000; ++i)
        U::ForceRebuildLayoutImmediate(RectOf(grand));
    f.m->set_enabled(false);
    f.m->set_enabled(true); // enabling checks the flag too
    // No frame has run since the requests; enabling alone did this refit.
    EXPECT_EQ(f.m->refitCount(), after + 1);
    for (int i = 0; i < 1000; ++i)
        U::ForceRebuildLayoutImmediate(RectOf(grand));
    f.engine.Step();
    // A second frame with no new request must not refit again, so the count rises by one over both
    // frames.
    f.engine.Step();
    EXPECT_EQ(f.m->refitCount(), after + 2) << "1,000 requests, one refit";
    // The layout counter counts requests, not refits: two loops of 1,000. It is read before the
    // further request below would change it.
    EXPECT_EQ(Layout::rebuildCount(), 2000);

    // Disabled matchers are still found and marked.
    f.m->set_enabled(false);
    U::ForceRebuildLayoutImmediate(RectOf(grand));
    EXPECT_TRUE(f.m->isBuildLayoutDirty());

    // Added to a plain object, it brings its rectangle.
    auto plain = GameObject::Create("Plain");
    plain->AddComponent<UIMatchContentSize>();
    EXPECT_TRUE(dynamic_cast<LayoutRect*>(plain->transform())) << "the companion rectangle";
    // Without any rectangle to fit: a warning naming the object, (0, 0), no change.
    LogCapture log;
    // Made directly instead of through AddComponent, so it belongs to no game object and has no
    // rectangle. CalculateSizeDelta and RebuildLayout warn once each, which gives the two
    // warnings.
    auto lone = std::make_shared<UIMatchContentSize>();
    lone->matchWidth = true;
    EXPECT_EQ(lone->CalculateSizeDelta(), (Vector2{0, 0}));
    lone->RebuildLayout();
    EXPECT_EQ(log.count(LogType::Warning), 2u);
    EXPECT_TRUE(log.contains("no layout rect can be found at ''"));
}

// The arguments are the control point, the end point and the duration; the start is where the
// rectangle stands. Halfway along, the weights are 1/4, 1/2 and 1/4, so x = 50 + 25 = 75 and y = 0
// + 25 = 25.
TEST(UiHelpersTest, BezierMovesFollowTheCurveAndOutliveTheirRectangle)
{
    CanvasWorld w;
    struct Case
    {
        const char* name;
        bool local;
    } cases[] = {{"anchor", false}, {"local", true}};
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.name);
        auto go = w.Rect(k.name, {0, 0}, {10, 10});
        LayoutRect* r = RectOf(go);
        // A z other than 0 tells the two moves apart: one writes the whole local position, the
        // other only the anchored x and y.
        r->set_localPosition({0, 0, 7});
        Tween move = k.local ? U::DOBezierLocalMove(r, {100, 0}, {100, 100}, 1)
                             : U::DOBezierAnchorMove(r, {100, 0}, {100, 100}, 1);
        ASSERT_TRUE(move.IsActive());
        move.SetEase(Ease::Linear); // the handle chains: t follows time
        // A step of zero length lets the tween start without using up time, so the two quarter
        // steps after it land exactly on t = 0.5.
        w.engine.Step(0.0f);        // the tween starts
        w.engine.Step(0.25f);
        w.engine.Step(0.25f);
        const Vector2 at = k.local ? Vector2{r->localPosition().x, r->localPosition().y} : r->anchoredPosition();
        EXPECT_NEAR(at.x, 75, 1e-3);
        EXPECT_NEAR(at.y, 25, 1e-3);
        if (k.local)
            EXPECT_EQ(r->localPosition().z, 0) << "the local move flattens z";
        else
            EXPECT_EQ(r->localPosition().z, 7) << "the anchored move keeps z";
        // Destroyed midway: nothing more is written and the tween runs to its end.
        Object::DestroyImmediate(go);
        w.engine.Step(0.25f);
        // 0.75 of 1 second has passed, so the tween still runs although its rectangle is gone. The
        // position stays at the halfway value, and the next 0.3 seconds take the tween past its
        // end. `go` still holds the object, which is why `r` can be read.
        EXPECT_TRUE(move.IsActive());
        EXPECT_NEAR(r->anchoredPosition().x, 75, 1e-3);
        w.engine.Step(0.3f);
        EXPECT_FALSE(move.IsActive());
    }
    // The default ease runs it to the end point.
    auto go = w.Rect("ends", {5, 5}, {10, 10});
    Tween move = U::DOBezierAnchorMove(RectOf(go), {0, 50}, {-20, 30}, 0.2f);
    // Five steps make 0.5 seconds for a move of 0.2, enough even if the first frame only starts
    // the tween.
    for (int i = 0; i < 5; ++i)
        w.engine.Step(0.1f);
    EXPECT_FALSE(move.IsActive());
    EXPECT_EQ(RectOf(go)->anchoredPosition(), (Vector2{-20, 30}));
    EXPECT_THROW(U::DOBezierLocalMove(nullptr, {}, {}, 1), std::invalid_argument);
}
