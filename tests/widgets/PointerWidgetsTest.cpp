// The pointer widgets: the listener's press table and drag hand-off, nested scrolling, a
// polygon hit map through a camera canvas, the no-draw hit area and the multi-graphic button.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>

#include "../ui/UiTestSupport.h"
#include "Framework/UI/MultiImageButton.h"
#include "Framework/UI/PolygonButton.h"
#include "Framework/UI/UINestedScrollRect.h"
#include "Framework/UI/UIPointerListener.h"
#include "engine/Time.h"
#include "physics2d/Physics2D.h"
#include "render/Camera.h"
#include "ui/Selectable.h"

using namespace engine;
using tessary::MultiImageButton;
using tessary::NoDrawImage;
using tessary::PolygonButton;
using tessary::UINestedScrollRect;
using tessary::UIPointerListener;
using uitest::CanvasWorld;
using uitest::RectOf;

namespace {

// Compares each channel, alpha included, with a tolerance for rounding in the fades.
bool Near(Color a, Color b)
{
    return std::fabs(a.r - b.r) < 1e-4f && std::fabs(a.g - b.g) < 1e-4f && std::fabs(a.b - b.b) < 1e-4f &&
           std::fabs(a.a - b.a) < 1e-4f;
}

// A listener on an image in the middle of the screen, counting what it hears.
struct ListenerWorld : CanvasWorld
{
    // Declared before `listener`, whose initialiser uses it. At 200 units wide it still lies under
    // the pointer after the 30 unit moves below, so those test dragging and not leaving the image.
    std::shared_ptr<Image> image = Img("cell", {0, 0}, {200, 200});
    std::shared_ptr<UIPointerListener> listener = image->gameObject()->AddComponent<UIPointerListener>();
    // longFrame stays -1 until a long click is heard.
    int clicks = 0, longs = 0, longFrame = -1;
    bool triggeredAtUp = false;
    Vector2 longPosition;

    ListenerWorld()
    {
        listener->onClick = [this] { ++clicks; };
        listener->onLongClick = [this](PointerEvent* e) {
            ++longs;
            longFrame = Time::frameCount();
            longPosition = e->position;
        };
        // Asks during the callback itself, because that is when a user of the listener has to tell
        // a long press from a tap.
        listener->pointerUp = [this](PointerEvent*) { triggeredAtUp = listener->IsLongClickTriggered(); };
    }
    // An eighth of a second is exact in binary, so eight frames add up to exactly 1 s, with no
    // rounding to shift the frame on which the long click comes.
    void Hold(int frames, float dt = 0.125f)
    {
        for (int i = 0; i < frames; ++i)
            engine.Step(dt);
    }
};

} // namespace

// Each row plays a pointer sequence in a world of its own and states how many clicks and long
// clicks it must produce.
TEST(UIPointerListenerTest, PressTable)
{
    struct Case
    {
        const char* name;
        std::function<void(ListenerWorld&)> act;
        int clicks, longs;
        bool triggeredAtUp;
    } cases[] = {
        {"0.5 s tap", [](ListenerWorld& w) {
             w.events->PointerDown(500, 400);
             // 4 x 0.125 s = 0.5 s, short of the 1 s a long press takes.
             w.Hold(4);
             w.events->PointerUp(500, 400);
         }, 1, 0, false},
        {"1.25 s hold", [](ListenerWorld& w) {
             w.events->PointerDown(500, 400);
             const int pressed = Time::frameCount();
             w.Hold(10);
             // 8 x 0.125 s = 1 s. The hold goes on for two more frames, and the expected count of
             // one shows that the long click is not repeated.
             EXPECT_EQ(w.longFrame, pressed + 8) << "the frame on which 1 s was reached";
             w.events->PointerUp(500, 400);
         }, 0, 1, true},
        {"time scale 0", [](ListenerWorld& w) {
             // With scaled time standing still, 24 frames (3 s of real steps) do not add up to a
             // long press, so the release is still a click. The scale is global and must be put
             // back for the next rows.
             Time::set_timeScale(0);
             w.events->PointerDown(500, 400);
             w.Hold(24);
             w.events->PointerUp(500, 400);
             Time::set_timeScale(1);
         }, 1, 0, false},
        {"a drag", [](ListenerWorld& w) {
             w.events->PointerDown(500, 400);
             // 30 units are enough to start a drag, which cancels the click.
             w.events->PointerMove(530, 400);
             w.events->PointerUp(530, 400);
         }, 0, 0, false},
        {"a drag with ingoreDrag", [](ListenerWorld& w) {
             // The same movement as in the row above, but now it does not cost the click. Two
             // frames are 0.25 s, too short for a long press.
             w.listener->ingoreDrag = true;
             w.events->PointerDown(500, 400);
             w.events->PointerMove(530, 400);
             w.Hold(2);
             w.events->PointerUp(530, 400);
         }, 1, 0, false},
        {"the long press sees the record as moved since the press", [](ListenerWorld& w) {
             w.listener->ingoreDrag = true; // the drag does not stop the timer
             w.events->PointerDown(500, 400);
             w.events->PointerMove(540, 420);
             // 9 x 0.125 s = 1.125 s, just past the limit. The event must carry the pointer's
             // place at that moment, not the place of the press.
             w.Hold(9);
             EXPECT_EQ(w.longPosition, (Vector2{540, 420}));
             w.events->PointerUp(540, 420);
         }, 0, 1, true},
        {"disabled mid-drag, then a tap", [](ListenerWorld& w) {
             w.events->PointerDown(500, 400);
             w.events->PointerMove(530, 400);
             // A failed ASSERT leaves only this lambda; the checks after the call still run.
             ASSERT_TRUE(w.listener->isDragging());
             w.listener->set_enabled(false);
             w.events->PointerUp(530, 400); // no end-drag reaches a disabled listener
             w.listener->set_enabled(true);
             // The drag was never ended by an event, so this tap counts only if disabling the
             // listener cleared it. The expected single click is this one.
             w.events->PointerDown(500, 400);
             w.events->PointerUp(500, 400);
         }, 1, 0, false},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh world for each row, so no press, drag or counter carries over.
        ListenerWorld w;
        c.act(w);
        EXPECT_EQ(w.clicks, c.clicks);
        EXPECT_EQ(w.longs, c.longs);
        EXPECT_EQ(w.triggeredAtUp, c.triggeredAtUp) << "IsLongClickTriggered() from pointerUp";
    }
}

// The listener sits on a cell inside a scroll view. The table checks when a drag is kept by the
// listener's callbacks and when it goes on to the view.
TEST(UIPointerListenerTest, DragsGoToTheEnclosingScrollViewUnlessTaken)
{
    enum class Callback { Handled, NotHandled, None, Throws };
    struct Case
    {
        const char* name;
        Callback cb;
        bool disableView;
        bool scrolls;
    } cases[] = {
        {"handled", Callback::Handled, false, false},
        {"not handled", Callback::NotHandled, false, true},
        {"no callback", Callback::None, false, true},
        {"a callback that throws counts as not handled", Callback::Throws, false, true},
        {"disabled scroll view", Callback::None, true, false},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CanvasWorld w;
        auto view = w.Img("view", {0, 0}, {400, 400});
        auto scroll = view->gameObject()->AddComponent<ScrollView>();
        scroll->horizontal = false;
        // Without clamping or spring-back the content moves exactly as far as the drag, which
        // makes the expected position simple.
        scroll->movementType = MovementType::Unrestricted;
        auto content = w.Rect("content", {0, 0}, {400, 1200}, view->transform());
        // `content` wants a shared_ptr. Taking it from shared_from_this() joins the existing
        // ownership; a new shared_ptr from the raw pointer would delete the rectangle twice.
        scroll->content = std::static_pointer_cast<LayoutRect>(RectOf(content)->shared_from_this());
        auto cell = w.Img("cell", {0, 0}, {300, 100}, content->transform());
        auto listener = cell->gameObject()->AddComponent<UIPointerListener>();
        // The listener finds the view by itself, two levels up through the content.
        ASSERT_EQ(listener->scrollRectParent(), scroll.get());
        int calls = 0;
        auto answer = [&](PointerEvent*) -> bool {
            // Counted before the throw, so failing callbacks are included in the total checked
            // below.
            ++calls;
            if (c.cb == Callback::Throws)
                throw std::runtime_error("drag broke");
            return c.cb == Callback::Handled;
        };
        if (c.cb != Callback::None)
            listener->onBeginDrag = listener->onDrag = listener->onEndDrag = answer;
        // Switched off only after the listener has found the view, so the last row tests a known
        // but disabled parent.
        scroll->set_enabled(!c.disableView);
        LogCapture log;
        w.engine.Step(0.1f);
        w.events->PointerDown(500, 400);
        // This move starts the drag at y 430. The next one goes to 480, so the content should
        // travel 480 - 430 = 50, not the 80 since the press.
        w.events->PointerMove(500, 430);
        w.events->PointerMove(500, 480);
        const float y = RectOf(content)->anchoredPosition().y;
        w.events->PointerUp(500, 480);
        EXPECT_EQ(std::fabs(y - 50) < 1e-3, c.scrolls) << "content y " << y << " (the travel since begin-drag)";
        EXPECT_EQ(scroll->dragging(), false) << "the end-drag went the same way";
        if (c.cb != Callback::None)
        {
            // The first move gives begin and drag, the second another drag, and the release the
            // end. A throwing callback is still called each time.
            EXPECT_EQ(calls, 4) << "begin, two drags, end";
        }
        // The exception is caught and logged, and does not reach the code that sends the pointer
        // events.
        EXPECT_EQ(log.contains("drag broke"), c.cb == Callback::Throws);
    }
}

// A horizontal view lies inside a vertical one. The same three-move drag is made once mostly
// upwards and once mostly sideways.
TEST(UINestedScrollRectTest, DragsAlongTheOuterAxisReachTheOuterView)
{
    for (Vector2 step : {Vector2{3, 10}, Vector2{10, 3}})
    {
        SCOPED_TRACE(std::to_string(step.x) + "," + std::to_string(step.y));
        CanvasWorld w;
        auto outer = w.Img("outer", {0, 0}, {600, 600});
        auto outerScroll = outer->gameObject()->AddComponent<ScrollView>();
        outerScroll->horizontal = false;
        outerScroll->movementType = MovementType::Unrestricted;
        auto outerContent = w.Rect("outer.content", {0, 0}, {600, 2000}, outer->transform());
        outerScroll->content = std::static_pointer_cast<LayoutRect>(RectOf(outerContent)->shared_from_this());
        auto inner = w.Img("inner", {0, 0}, {500, 200}, outerContent->transform());
        auto nested = inner->gameObject()->AddComponent<UINestedScrollRect>();
        // Nobody added this ScrollView here: it must have come along with UINestedScrollRect.
        auto innerScroll = inner->gameObject()->GetComponent<ScrollView>();
        ASSERT_TRUE(innerScroll) << "required companion";
        // Each view scrolls along one axis only, so movement of either content shows which view
        // used the drag.
        innerScroll->vertical = false;
        innerScroll->movementType = MovementType::Unrestricted;
        auto innerContent = w.Rect("inner.content", {0, 0}, {2000, 200}, inner->transform());
        innerScroll->content = std::static_pointer_cast<LayoutRect>(RectOf(innerContent)->shared_from_this());
        w.engine.Step(0.1f);

        Vector2 p{500, 400};
        w.events->PointerDown(p.x, p.y);
        for (int i = 0; i < 3; ++i)
        {
            p = p + step;
            w.events->PointerMove(p.x, p.y);
        }
        EXPECT_EQ(nested->parentScollRect(), outerScroll.get());
        // Begin and end reach the outer view in both directions; only whether its content moves
        // depends on the direction.
        EXPECT_TRUE(outerScroll->dragging()) << "begin-drag passed";
        const float outerY = RectOf(outerContent)->anchoredPosition().y;
        w.events->PointerUp(p.x, p.y);
        EXPECT_FALSE(outerScroll->dragging()) << "end-drag passed";
        if (step.y > step.x)
            EXPECT_GT(outerY, 1.0f) << "the vertical drag moved the outer view";
        else
            EXPECT_EQ(outerY, 0.0f) << "the horizontal drag stayed inside";
        // Holds for the mostly vertical drag as well, since each of its steps still has 3 units
        // sideways. Passing a drag on does not take it from the inner view.
        EXPECT_GT(std::fabs(RectOf(innerContent)->anchoredPosition().x), 1.0f) << "the inner view scrolls itself";
    }
}

// Sends points given in the star's own coordinates through the camera to the screen and checks
// that the hit test finds its way back to the same polygon.
TEST(PolygonButtonTest, StarHitMapThroughARotatedScaledRectOnACameraCanvas)
{
    CanvasWorld w;
    auto cam = GameObject::Create("cam")->AddComponent<Camera>();
    // In this mode screen points must be converted through the camera, so treating them as canvas
    // coordinates would give wrong hits.
    w.canvas->set_renderMode(RenderMode::ScreenSpaceCamera);
    w.canvas->set_worldCamera(cam);
    auto star = w.Img("star", {60, -40}, {200, 200});
    LayoutRect* r = star->rectTransform();
    // Rotation and uneven scale make sure that a test against the upright, unscaled shape would
    // fail.
    r->set_localEulerAngles({0, 0, 30});
    r->set_localScale({1.5f, 0.8f, 1});
    auto collider = star->gameObject()->AddComponent<PolygonCollider2D>();
    // Goes round counter-clockwise in steps of 36 degrees from the top, with tips at radius 100
    // and notches at 40. k = 0 gives (0, 100), k = 1 about (-23.5, 32.4).
    for (int k = 0; k < 10; ++k)
    {
        const float a = float(M_PI) / 2 + float(k) * float(M_PI) / 5;
        const float rad = k % 2 ? 40.0f : 100.0f;
        collider->points.push_back({rad * std::cos(a), rad * std::sin(a)});
    }
    star->gameObject()->AddComponent<PolygonButton>();
    auto plain = w.Img("plain", {-300, 200}, {100, 100});
    plain->rectTransform()->set_localEulerAngles({0, 0, 30});
    plain->gameObject()->AddComponent<PolygonButton>(); // no collider

    // Local to world to screen, the opposite way to the one the hit test has to take.
    auto screenOf = [&](LayoutRect* rect, Vector2 local) {
        Vector3 world = rect->TransformPoint({local.x, local.y, 0});
        Vector3 s = cam->WorldToScreenPoint(world);
        return Vector2{s.x, s.y};
    };
    struct Probe
    {
        // Relative to the rectangle's centre, before rotation and scale. The lower notch is at (0,
        // -40), so (0, -60) is outside the star though inside the rectangle, which reaches 100 to
        // each side.
        Vector2 local;
        bool hit;
    } probes[] = {
        {{0, 0}, true},      // centre
        {{0, 90}, true},     // near the top tip
        {{85, 25}, true},    // near a side tip
        {{-55, -70}, true},  // near a lower tip
        {{0, -60}, false},   // the notch between the lower tips
        {{50, 60}, false},   // between the top and the right tip
        {{-90, -20}, false}, // outside the star, inside the rectangle
        {{0, 130}, false},   // outside the rectangle
    };
    for (auto& p : probes)
    {
        Vector2 s = screenOf(r, p.local);
        RaycastHit hit = w.events->Raycast(s);
        // Compares the object that was hit, so a miss passes whether the ray finds nothing or
        // something else.
        EXPECT_EQ(hit.gameObject == star->gameObject(), p.hit) << "local " << p.local.x << "," << p.local.y;
    }
    // The rectangle reaches 50 to each side: (45, -45) is just inside a corner, and (55, 0) below
    // is 5 past the edge.
    EXPECT_EQ(w.events->Raycast(screenOf(plain->rectTransform(), {45, -45})).gameObject, plain->gameObject())
        << "without a collider the whole rectangle hits";
    EXPECT_EQ(w.events->Raycast(screenOf(plain->rectTransform(), {55, 0})).gameObject, nullptr);
}

TEST(NoDrawImageTest, BuildsNoMeshAndStillTakesHits)
{
    CanvasWorld w;
    auto area = w.Rect("area", {0, 0}, {100, 100})->AddComponent<NoDrawImage>();
    w.engine.Step(0.1f);
    // Checked after a frame, when the graphic has had its chance to build a mesh. Taking hits must
    // not depend on having one.
    EXPECT_EQ(area->canvasRenderer()->mesh().vertices.size(), 0u);
    EXPECT_EQ(w.events->Raycast({500, 400}).gameObject, area->gameObject());
    area->set_NoDraw(false);
    w.engine.Step(0.1f);
    EXPECT_EQ(area->canvasRenderer()->mesh().vertices.size(), 4u) << "drawn like any graphic once switched off";
}

TEST(MultiImageButtonTest, TintsEveryListedGraphicPerState)
{
    CanvasWorld w;
    auto own = w.Img("button", {0, 0}, {200, 100});
    auto a = w.Img("a", {0, 0}, {50, 50}, own->transform());
    auto b = w.Img("b", {0, 0}, {50, 50}, own->transform());
    auto gone = w.Img("gone", {0, 0}, {10, 10}, own->transform());
    // The children lie over the button at the point used below and would otherwise take the
    // pointer themselves.
    a->raycastTarget = b->raycastTarget = gone->raycastTarget = false;
    auto button = own->gameObject()->AddComponent<MultiImageButton>();
    // The null entry stands before b, so b is tinted only if the button skips the gap and goes on.
    button->targetTintGraphics = {a, nullptr, b, gone};
    // Destroyed after it was listed, so the button still holds an entry whose object is gone.
    Object::DestroyImmediate(gone->gameObjectPtr());
    ColorBlock colors;
    colors.normalColor = {1, 0, 0, 1};
    colors.highlightedColor = {0, 1, 0, 0.5f};
    colors.pressedColor = {0, 0, 1, 1};
    colors.disabledColor = {0.2f, 0.2f, 0.2f, 0.25f};
    colors.colorMultiplier = 2; // not applied
    colors.fadeDuration = 0.5f;
    button->set_colors(colors); // an instant change
    auto tint = [](const std::shared_ptr<Image>& g) { return g->canvasRenderer()->GetColor(); };
    EXPECT_TRUE(Near(tint(a), colors.normalColor)) << "instant";
    EXPECT_TRUE(Near(tint(b), colors.normalColor));

    Time::set_timeScale(0); // the fade ignores it
    w.events->PointerMove(500, 400); // highlighted, fading over 0.5 s
    // Half of the 0.5 s fade: red goes from 1 to 0 and stands at 0.5, alpha goes from 1 to 0.5 and
    // stands at 0.75.
    w.engine.Step(0.25f);
    Color mid = tint(a);
    EXPECT_NEAR(mid.r, 0.5f, 0.02f);
    EXPECT_NEAR(mid.a, 0.75f, 0.02f) << "alpha fades too";
    // 0.25 + 0.3 = 0.55 s, past the end of the fade, so the target colour must be reached and not
    // overshot.
    w.engine.Step(0.3f);
    EXPECT_TRUE(Near(tint(a), colors.highlightedColor));
    EXPECT_TRUE(Near(tint(b), colors.highlightedColor));
    w.events->PointerDown(500, 400);
    w.engine.Step(0.6f);
    EXPECT_TRUE(Near(tint(b), colors.pressedColor));
    // The scale is global, so it is put back before the test ends.
    Time::set_timeScale(1);
    w.events->PointerUp(500, 400);
    button->set_interactable(false);
    // Two steps of 0.3 s again outlast the 0.5 s fade to the disabled colour.
    w.engine.Step(0.3f);
    w.engine.Step(0.3f);
    EXPECT_TRUE(Near(tint(a), colors.disabledColor));
    // It is not in targetTintGraphics, so it keeps plain white through all the changes above.
    EXPECT_EQ(tint(own), (Color{1, 1, 1, 1})) << "the button's own graphic gets no transition";
}
