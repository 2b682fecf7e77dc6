// The pointer event system (hits, filters, topmost, handler lookup, drag threshold, release
// order) and the widgets on it (button, toggle, selectable tints, scroll view timing).
#include <gtest/gtest.h>

#include <cmath>

#include "UiTestSupport.h"
#include "ui/CanvasRenderer.h"
#include "ui/Selectable.h"

using namespace engine;
using uitest::CanvasWorld;
using uitest::RectOf;

namespace {

using Journal = std::vector<std::string>;

// Each callback appends one "tag:What" entry to a journal that several recorders can share, so a
// single vector shows the order of events across components and objects as well as within one.
class Recorder : public Component,
                 public IPointerEnterHandler,
                 public IPointerExitHandler,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler
{
public:
    // Borrowed, not owned. note() dereferences it unchecked, so it must be set before the first
    // pointer event arrives; Listen() does so right after adding the component.
    Journal* journal = nullptr;
    std::string tag;
    void note(const char* what) { journal->push_back((tag.empty() ? name() : tag) + ":" + what); }
    void OnPointerEnter(PointerEvent&) override { note("Enter"); }
    void OnPointerExit(PointerEvent&) override { note("Exit"); }
    void OnPointerDown(PointerEvent&) override { note("Down"); }
    void OnPointerUp(PointerEvent&) override { note("Up"); }
    void OnPointerClick(PointerEvent&) override { note("Click"); }
    void OnBeginDrag(PointerEvent&) override { note("BeginDrag"); }
    void OnDrag(PointerEvent&) override { note("Drag"); }
    void OnEndDrag(PointerEvent&) override { note("EndDrag"); }
};

class Refuse : public Component, public IRaycastFilter
{
public:
    bool IsRaycastLocationValid(Vector2, Camera*) override { return false; }
};

struct Scene : CanvasWorld
{
    Journal j;
    std::shared_ptr<Recorder> Listen(const std::shared_ptr<GameObject>& go, std::string tag = {})
    {
        auto r = go->AddComponent<Recorder>();
        r->journal = &j;
        r->tag = std::move(tag);
        return r;
    }
};

} // namespace

TEST(EventSystemTest, HandlersAreFoundUpwardFromTheHit)
{
    Scene s;
    // panel (handlers) > icon (a graphic, no handlers); a second handler on the panel too.
    auto panel = s.Img("panel", {0, 0}, {200, 200});
    // The icon covers the panel's middle and is the actual hit. It carries no handler, which
    // forces the lookup to climb one level to the panel.
    auto icon = s.Img("icon", {0, 0}, {50, 50}, panel->transform());
    auto outer = s.Listen(s.canvasObject, "canvas");
    s.Listen(panel->gameObjectPtr(), "a");
    s.Listen(panel->gameObjectPtr(), "b");
    // The screen is 1000 x 800 and Img places by offset from its centre, so (500, 400) lands in
    // the middle of a graphic at {0, 0}.
    s.events->PointerDown(500, 400);
    s.events->PointerUp(500, 400);
    // No move came before the press, so Enter comes from PointerDown itself. Both recorders get
    // one event, in the order they were added, before the next event starts.
    EXPECT_EQ(s.j, (Journal{"a:Enter", "b:Enter", "a:Down", "b:Down", "a:Up", "b:Up", "a:Click", "b:Click"}))
        << "every handler on the nearest object, none further up";
    // pointerEnter keeps the object that was hit, not the panel whose handlers ran.
    EXPECT_EQ(s.events->GetPointerEvent(0)->pointerEnter, icon->gameObject());

    s.j.clear();
    s.events->PointerMove(900, 700); // the canvas itself is no graphic: nothing there
    EXPECT_EQ(s.j, (Journal{"a:Exit", "b:Exit"}));
}

TEST(EventSystemTest, DragThresholdAndReleaseOrder)
{
    Scene s;
    auto img = s.Img("target", {0, 0}, {300, 300});
    s.Listen(img->gameObjectPtr());
    s.events->PointerDown(500, 400);
    s.events->PointerMove(509, 400);
    EXPECT_EQ(s.j, (Journal{"target:Enter", "target:Down"})) << "9 px: no drag yet";
    // The press was at x = 500, so this move makes 10 px and reaches the threshold. It yields
    // BeginDrag and the first Drag together; the next move yields Drag alone.
    s.events->PointerMove(510, 400);
    s.events->PointerMove(520, 400);
    EXPECT_EQ(s.j, (Journal{"target:Enter", "target:Down", "target:BeginDrag", "target:Drag", "target:Drag"}));
    EXPECT_TRUE(s.events->GetPointerEvent(0)->dragging);
    // Delta counts from the previous move, 520 - 510 = 10, not from the press, which would give
    // 20.
    EXPECT_EQ(s.events->GetPointerEvent(0)->delta, (Vector2{10, 0}));
    s.j.clear();
    s.events->PointerUp(520, 400);
    EXPECT_EQ(s.j, (Journal{"target:Up", "target:EndDrag"})) << "up first, no click after a drag";

    s.j.clear();
    // Pointer 0 is still over the target here, yet id 3 raises its own Enter. Its 5 px of travel
    // stay under the threshold, so the release counts as a click.
    s.events->PointerDown(500, 400, 3);
    s.events->PointerMove(505, 400, 3);
    s.events->PointerUp(505, 400, 3);
    EXPECT_EQ(s.j, (Journal{"target:Enter", "target:Down", "target:Up", "target:Click"}))
        << "another pointer, a tap: each pointer has its own enter";
    EXPECT_EQ(s.events->GetPointerEvent(3)->pressPosition, (Vector2{500, 400}));

    // Released away from the pressed object: up, no click.
    s.j.clear();
    s.events->PointerDown(500, 400, 4);
    // The pointer jumps 500 px with no move in between, and PointerUp starts no drag for it. Up
    // still goes to the pressed object, and Exit follows once that has been delivered.
    s.events->PointerUp(900, 700, 4);
    EXPECT_EQ(s.j, (Journal{"target:Enter", "target:Down", "target:Up", "target:Exit"}));
}

TEST(EventSystemTest, FiltersGroupsAndTheTopmostHit)
{
    Scene s;
    auto below = s.Img("below", {0, 0}, {100, 100});
    auto above = s.Img("above", {0, 0}, {100, 100});
    EXPECT_EQ(s.events->Raycast({500, 400}).gameObject, above->gameObject()) << "last in hierarchy";
    above->gameObject()->transform()->SetAsFirstSibling();
    EXPECT_EQ(s.events->Raycast({500, 400}).gameObject, below->gameObject());

    // A second canvas with a higher sorting order wins whatever the hierarchy says.
    auto front = GameObject::Create("front");
    auto frontCanvas = front->AddComponent<Canvas>();
    frontCanvas->set_sortingOrder(5);
    auto top = s.Img("top", {0, 0}, {20, 20}, front->transform());
    front->transform()->SetAsFirstSibling();
    EXPECT_EQ(s.events->Raycast({500, 400}).gameObject, top->gameObject());
    frontCanvas->set_sortingOrder(-1);
    EXPECT_EQ(s.events->Raycast({500, 400}).gameObject, below->gameObject());

    std::vector<RaycastHit> all;
    s.events->Raycast({500, 400}, &all);
    EXPECT_EQ(all.size(), 3u);
    EXPECT_TRUE(s.events->Raycast({600, 400}).gameObject == nullptr) << "outside every rectangle";

    below->raycastTarget = false;
    EXPECT_EQ(s.events->Raycast({500, 400}).gameObject, above->gameObject()) << "not a raycast target";
    // On the canvas object the filter sits above both images and rules them out together. "top"
    // hangs under the other canvas, so this filter does not affect it.
    auto filter = s.canvasObject->AddComponent<Refuse>();
    EXPECT_EQ(s.events->Raycast({500, 400}).gameObject, top->gameObject()) << "a filter above refuses";
    filter->set_enabled(false);
    auto group = above->gameObject()->AddComponent<CanvasGroup>();
    group->blocksRaycasts = false;
    EXPECT_EQ(s.events->Raycast({500, 400}).gameObject, top->gameObject()) << "a group that lets hits through";
    group->blocksRaycasts = true;
    // Once turned, the corner lies 50 * sqrt(2) = 70.7 px from the centre. A point is inside while
    // |x| + |y| stays under that: (60, 0) is, (45, 45) sums to 90 and is not, though the unturned
    // square would contain it.
    RectOf(above->gameObjectPtr())->set_localEulerAngles({0, 0, 45});
    EXPECT_EQ(s.events->Raycast({500 + 60, 400}).gameObject, above->gameObject()) << "rotated: the corner reaches 70 px";
    EXPECT_TRUE(s.events->Raycast({500 + 45, 400 + 45}).gameObject != above->gameObject());
}

TEST(EventSystemTest, PressesOfDisabledOrDestroyedObjectsEndSilently)
{
    Scene s;
    auto a = s.Img("a", {0, 0}, {100, 100});
    s.Listen(a->gameObjectPtr());
    s.events->PointerDown(500, 400);
    s.events->PointerMove(520, 400);
    a->gameObject()->SetActive(false);
    // Cleared after the deactivation, so only the later move and release are judged, whatever
    // disabling itself logged.
    s.j.clear();
    s.events->PointerMove(540, 400);
    s.events->PointerUp(540, 400);
    EXPECT_TRUE(s.j.empty()) << "no drag, up or end-drag for a disabled object: " << testing::PrintToString(s.j);

    a->gameObject()->SetActive(true);
    s.events->PointerDown(500, 400);
    // Destruction is deferred to Step(): the object still exists at the release below, but the
    // event system already treats it as gone.
    Object::Destroy(a->gameObjectPtr());
    s.j.clear();
    s.events->PointerUp(500, 400);
    EXPECT_TRUE(s.j.empty()) << "nor for one awaiting destruction: " << testing::PrintToString(s.j);
    s.engine.Step();
    s.events->PointerDown(500, 400);
    s.events->PointerUp(500, 400);
    EXPECT_TRUE(s.j.empty()) << testing::PrintToString(s.j);
}

TEST(EventSystemTest, ButtonToggleAndStateTints)
{
    Scene s;
    auto img = s.Img("button", {0, 0}, {100, 100});
    auto button = img->gameObject()->AddComponent<Button>();
    EXPECT_EQ(button->targetGraphic(), img) << "the graphic on its object by default";
    int clicks = 0;
    button->onClick->AddListener([&] { ++clicks; });
    ColorBlock colors;
    // With no fade the tint lands inside PointerDown, so the colour can be read without stepping a
    // frame.
    colors.fadeDuration = 0;
    colors.pressedColor = {0.5f, 0.5f, 0.5f, 1};
    colors.colorMultiplier = 2;
    button->set_colors(colors);
    s.events->PointerDown(500, 400);
    EXPECT_NEAR(img->canvasRenderer()->GetColor().r, 1.0f, 1e-4) << "pressed colour times the multiplier";
    EXPECT_EQ(button->currentSelectionState(), SelectionState::Pressed);
    s.events->PointerUp(500, 400);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button->currentSelectionState(), SelectionState::Highlighted);
    button->set_interactable(false);
    s.events->PointerDown(500, 400);
    s.events->PointerUp(500, 400);
    EXPECT_EQ(clicks, 1) << "not interactable: no click";
    EXPECT_EQ(button->currentSelectionState(), SelectionState::Disabled);

    std::vector<std::pair<SelectionState, bool>> seen;
    button->stateTransitionOverride = [&](SelectionState st, bool instant) { seen.emplace_back(st, instant); };
    button->set_interactable(true);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().first, SelectionState::Highlighted);

    auto timg = s.Img("toggle", {300, 0}, {50, 50});
    auto toggle = timg->gameObject()->AddComponent<Toggle>();
    std::vector<bool> values;
    toggle->onValueChanged->AddListener([&](bool on) { values.push_back(on); });
    s.events->PointerDown(800, 400);
    s.events->PointerUp(800, 400);
    s.events->PointerDown(800, 400);
    s.events->PointerUp(800, 400);
    toggle->SetIsOnWithoutNotify(false);
    // The toggle starts on, so the first click reports false and the second true.
    // SetIsOnWithoutNotify changes the value but adds no third entry.
    EXPECT_EQ(values, (std::vector<bool>{false, true}));
    EXPECT_FALSE(toggle->isOn());
}

TEST(EventSystemTest, ScrollViewFollowsTheDragAndCoastsInLateUpdate)
{
    Scene s;
    auto view = s.Rect("view", {0, 0}, {200, 200});
    view->AddComponent<Image>(); // takes the hits
    auto scroll = view->AddComponent<ScrollView>();
    auto content = s.Rect("content", {0, 0}, {200, 600}, view->transform());
    // transform() gives a raw pointer, so a shared one is obtained from the object itself. The
    // cast is unchecked and relies on Rect() having made a LayoutRect.
    scroll->content = std::static_pointer_cast<LayoutRect>(content->transform()->shared_from_this());
    scroll->horizontal = false;
    scroll->movementType = MovementType::Unrestricted;
    int changes = 0;
    scroll->onValueChanged->AddListener([&](Vector2) { ++changes; });
    s.engine.Step(0.05f);

    auto* c = RectOf(content);
    s.events->PointerDown(500, 400);
    s.events->PointerMove(500, 415); // begins here: the content starts from this point
    EXPECT_TRUE(scroll->dragging());
    EXPECT_NEAR(c->anchoredPosition().y, 0, 1e-3);
    s.events->PointerMove(503, 430);
    s.events->PointerMove(507, 445);
    // 445 - 415 = 30. The 15 px spent crossing the threshold are not applied to the content.
    EXPECT_NEAR(c->anchoredPosition().y, 30, 1e-3) << "begin-drag position plus the travel since";
    EXPECT_NEAR(c->anchoredPosition().x, 0, 1e-3) << "horizontal off";
    EXPECT_EQ(changes, 0) << "value-changed waits for LateUpdate";
    s.engine.Step(0.05f);
    EXPECT_EQ(changes, 1) << "once a frame";
    // Velocity eases toward movement / dt with weight dt * 10.
    const float v0 = 0.5f * (30 / 0.05f);
    // 30 units in 0.05 s is 600 per second; the weight is 0.05 * 10 = 0.5, so the velocity goes
    // from 0 to 300.
    EXPECT_NEAR(scroll->velocity.y, v0, 1e-2);

    Time::set_timeScale(0); // the scroll view runs on unscaled time
    s.events->PointerUp(507, 445);
    EXPECT_FALSE(scroll->dragging());
    s.engine.Step(0.05f);
    // Coasting decays the velocity before moving by it: 300 * 0.135^0.05 is about 271.4, and the
    // content moves 271.4 * 0.05 = 13.6.
    const float v1 = v0 * std::pow(0.135f, 0.05f);
    EXPECT_NEAR(scroll->velocity.y, v1, 1e-2);
    EXPECT_NEAR(c->anchoredPosition().y, 30 + v1 * 0.05f, 1e-2);
    EXPECT_EQ(changes, 2);
    for (int i = 0; i < 400 && scroll->velocity.y != 0; ++i)
        s.engine.Step(0.05f);
    EXPECT_EQ(scroll->velocity.y, 0) << "stops once below 1";
    int settled = changes;
    s.engine.Step(0.05f);
    EXPECT_EQ(changes, settled) << "no change, no event";

    // Clamped: the content is held inside the view.
    scroll->movementType = MovementType::Clamped;
    c->set_anchoredPosition({0, 0});
    s.events->PointerDown(500, 400);
    s.events->PointerMove(500, 420);
    s.events->PointerMove(500, 900);
    // Travel since the drag began at 420 is 480. The content overhangs the view by (600 - 200) / 2
    // = 200 on each side, so that is where it stops.
    EXPECT_NEAR(c->anchoredPosition().y, 200, 1e-2) << "600 tall in 200: at most 200 up";
    s.events->PointerUp(500, 900);
}
