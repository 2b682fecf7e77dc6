// The endless carousel: page index and snap targets, coasting and automatic steps, recycling
// under real pointer drags, page toggles, pause, rebuilds mid-drag, bad cell widths and names,
// and destruction with and without the shutdown flag.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../ui/UiTestSupport.h"
#include "Framework/UI/CarouselView.h"
#include "Framework/Utils/ApplicationUtil.h"
#include "tween/Tween.h"
#include "ui/Selectable.h"

using namespace engine;
using tessary::ApplicationUtil;
using tessary::CarouselView;
using D = CarouselView::DragDirection;
using uitest::CanvasWorld;
using uitest::RectOf;

namespace {

// A 500 x 200 view in the middle of the screen (screen point (500, 400) is the view's origin),
// its content at the origin, and a carousel of `count` cells `width` wide.
struct Carousel
{
    CanvasWorld w;
    std::shared_ptr<GameObject> view = w.Rect("View", {0, 0}, {500, 200});
    std::shared_ptr<GameObject> contentObject = w.Rect("Content", {0, 0}, {100, 100}, RectOf(view));
    std::shared_ptr<GameObject> prefab = w.Rect("CellTemplate", {0, 300}, {100, 100});
    std::shared_ptr<GameObject> toggles;
    std::shared_ptr<GameObject> toggleTemplate;
    std::shared_ptr<CarouselView> cv;
    std::shared_ptr<ScrollView> sv;
    std::vector<std::pair<int, std::string>> updates; // onUpdateItem: row, cell name
    std::vector<std::pair<int, std::string>> pages;   // onPageChanged: index, cell name
    float px = 500; // pointer x on screen

    explicit Carousel(int count, float width = 100, bool withToggles = false, int presetToggles = 0,
        bool withTemplate = true)
    {
        view->AddComponent<Image>(); // the pointer hits the view
        RectOf(prefab)->set_sizeDelta({width, 100});
        cv = view->AddComponent<CarouselView>();
        sv = view->GetComponent<ScrollView>();
        sv->content = std::static_pointer_cast<LayoutRect>(RectOf(contentObject)->shared_from_this());
        cv->cellPrefab = prefab;
        cv->itemCount = count;
        if (withToggles)
        {
            toggles = w.Rect("Toggles", {0, -150}, {200, 20});
            toggleTemplate = w.Rect("ToggleTemplate", {0, -300}, {10, 10});
            toggleTemplate->AddComponent<Toggle>()->set_isOn(false);
            for (int i = 0; i < presetToggles; ++i)
                w.Rect("preset" + std::to_string(i), {0, 0}, {10, 10}, toggles->transform())
                    ->AddComponent<Toggle>()
                    ->set_isOn(false);
            cv->toggleList = std::static_pointer_cast<Transform>(toggles->transform()->shared_from_this());
            if (withTemplate)
                cv->togleItem = toggleTemplate;
        }
        cv->onUpdateItem = [this](int row, LayoutRect* cell) { updates.push_back({row, cell->gameObject()->name()}); };
        cv->onPageChanged = [this](int index, LayoutRect* cell) {
            pages.push_back({index, cell ? cell->gameObject()->name() : "-"});
        };
        w.engine.Step(); // Start builds the cells
    }

    LayoutRect* content() const { return RectOf(contentObject); }
    float X() const { return content()->anchoredPosition().x; }
    void SetX(float x) { content()->set_anchoredPosition({x, 0}); }

    // Names of the content's children in sibling order, skipping those awaiting destruction.
    std::string Names() const
    {
        std::string out;
        for (size_t i = 0; i < content()->childCount(); ++i)
        {
            GameObject* go = content()->GetChild(i)->gameObject();
            if (go->destroyPending())
                continue;
            out += (out.empty() ? "" : ",") + go->name();
        }
        return out;
    }
    float CellX(const std::string& name) const
    {
        Transform* t = content()->Find(name);
        return t ? t->asLayoutRect()->anchoredPosition().x : std::numeric_limits<float>::quiet_NaN();
    }
    // Neighbours in sibling order sit one cell apart and show consecutive rows.
    void ExpectContiguousRow() const
    {
        const int n = cv->itemCount;
        for (size_t i = 0; i + 1 < content()->childCount(); ++i)
        {
            auto* a = content()->GetChild(i)->asLayoutRect();
            auto* b = content()->GetChild(i + 1)->asLayoutRect();
            EXPECT_FLOAT_EQ(b->anchoredPosition().x - a->anchoredPosition().x, cv->cellWidth()) << Names();
            EXPECT_EQ(std::stoi(b->gameObject()->name()), (std::stoi(a->gameObject()->name()) + 1) % n) << Names();
        }
    }

    // Press at the view's origin and move 20 px so the drag begins (the content does not move
    // on that report: the scroll view measures from the begin-drag position).
    void Press(float towards = 1)
    {
        px = 500;
        w.events->PointerDown(px, 400);
        px += 20 * towards;
        w.events->PointerMove(px, 400);
        w.engine.Step();
    }
    // One pointer move of `dx` px, then a frame.
    void Move(float dx)
    {
        px += dx;
        w.events->PointerMove(px, 400);
        w.engine.Step();
    }
    void Release() { w.events->PointerUp(px, 400); }
    int Toggled() const // the position of the toggle that is on, -1 when none, -2 when several
    {
        int on = -1;
        for (size_t i = 0; i < toggles->transform()->childCount(); ++i)
            if (toggles->transform()->GetChild(i)->gameObject()->GetComponent<Toggle>()->isOn())
                on = on == -1 ? int(i) : -2;
        return on;
    }
};

} // namespace

TEST(CarouselTest, BuildsOneNamedCellPerItemInARowAndFillsEach)
{
    Carousel c(5);
    EXPECT_EQ(c.Names(), "0,1,2,3,4");
    EXPECT_FLOAT_EQ(c.cv->cellWidth(), 100);
    EXPECT_FLOAT_EQ(c.CellX("3"), 300);
    EXPECT_EQ(c.updates, (std::vector<std::pair<int, std::string>>{{0, "0"}, {1, "1"}, {2, "2"}, {3, "3"}, {4, "4"}}));
    EXPECT_TRUE(c.sv->horizontal);
    EXPECT_FALSE(c.sv->vertical);
    EXPECT_EQ(c.sv->movementType, MovementType::Unrestricted);
    // The first frame reports page 0 with the first cell.
    EXPECT_EQ(c.pages, (std::vector<std::pair<int, std::string>>{{0, "0"}}));
}

TEST(CarouselTest, PageIndexCountsTheOriginItemBackwardsAndPicksItsToggle)
{
    Carousel c(5, 100, true);
    ASSERT_EQ(c.toggles->transform()->childCount(), 5u);
    EXPECT_EQ(c.Toggled(), 0);
    c.cv->autoScrollInteral = 1e9f; // no automatic steps here
    struct Case
    {
        float x;
        int index, toggle;
    } cases[] = {{100, 1, 4}, {0, 0, 0}, {-100, 4, 1}, {50, 0, 0}, {150, 2, 3}, {-50, 0, 0}, {-150, 3, 2}};
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.x);
        c.pages.clear();
        const int before = c.cv->pageIndex();
        c.SetX(k.x);
        c.w.engine.Step();
        EXPECT_EQ(c.cv->pageIndex(), k.index);
        EXPECT_EQ(c.Toggled(), k.toggle);
        if (before != k.index)
        {
            // The child at sibling position = index, not the cell that shows that page.
            ASSERT_EQ(c.pages.size(), 1u);
            EXPECT_EQ(c.pages[0].first, k.index);
            EXPECT_EQ(c.pages[0].second, c.content()->GetChild(size_t(k.index))->gameObject()->name());
        }
        else
            EXPECT_TRUE(c.pages.empty());
    }
}

TEST(CarouselTest, SnapTargetsTable)
{
    struct Case
    {
        float x;
        bool right;
        float target;
    } cases[] = {{30, true, 100}, {30, false, 0}, {-30, true, 0}, {-30, false, -100}, {0, true, 100},
        {0, false, 0}, {99.5f, true, 199.5f}, {99.5f, false, -0.5f}};
    for (const auto& k : cases)
    {
        SCOPED_TRACE(testing::Message() << k.x << (k.right ? " right" : " left"));
        Carousel c(5);
        c.cv->Pause(); // no automatic steps or coasting in the way
        c.cv->dragDirection = D::Left;
        c.SetX(k.x);
        c.cv->StartScroll(k.right, 0);
        c.w.engine.Step(0.1f);
        ASSERT_TRUE(c.cv->snapTween().IsActive()) << "the snap runs while paused";
        for (int i = 0; i < 8; ++i)
            c.w.engine.Step(0.1f);
        EXPECT_NEAR(c.X(), k.target, 1e-3);
        EXPECT_FALSE(c.cv->snapTween().IsActive());
        EXPECT_EQ(c.cv->dragDirection, D::Right) << "every snap turns the direction right on start";
    }
}

TEST(CarouselTest, SnapEasesOutQuadraticallyOverHalfASecond)
{
    Carousel c(5);
    c.cv->Pause();
    c.cv->StartScroll(true, 0);
    c.w.engine.Step(0.0f); // the sequence runs and requests the snap
    c.w.engine.Step(0.25f);
    EXPECT_NEAR(c.X(), 100 * (1 - 0.25f), 0.5f) << "out-quad at half time: 3/4 of the way";
}

TEST(CarouselTest, CoastingEndsInASnapOnTheFirstSlowFrameInTheLastDragDirection)
{
    Carousel c(5);
    c.Press(-1);
    for (int i = 0; i < 4; ++i)
        c.Move(-40); // fast to the left
    ASSERT_EQ(c.cv->dragDirection, D::Left);
    c.Release();
    std::vector<float> xs{c.X()}; // x as each following frame's step reads it
    int snapFrame = -1;
    for (int f = 1; f < 200 && snapFrame < 0; ++f)
    {
        c.w.engine.Step();
        if (f == 1)
            EXPECT_TRUE(c.cv->coasting()) << "coasting starts on the frame after the drag";
        if (c.cv->snapTween().IsActive())
            snapFrame = f;
        else
            xs.push_back(c.X());
    }
    ASSERT_GT(snapFrame, 2) << "the content coasted for a while";
    // The check runs from the second frame on, against the x of the frame before.
    int expected = -1;
    for (int f = 2; f < int(xs.size()) + 1 && expected < 0; ++f)
        if (std::fabs(xs[size_t(f - 1)] - xs[size_t(f - 2)]) < 5)
            expected = f;
    EXPECT_EQ(snapFrame, expected);
    const float at = c.X();
    for (int i = 0; i < 60; ++i)
        c.w.engine.Step();
    EXPECT_NEAR(c.X(), 100 * std::floor(at / 100), 1.0f) << "a left snap: the boundary at or below";
}

TEST(CarouselTest, AStillReleaseCoastsOneFrameBeforeItsFirstCheck)
{
    Carousel c(5);
    c.Press();
    c.Move(30);
    c.w.engine.Step(); // the pointer rests: the content stands still
    c.Release();
    c.w.engine.Step();
    EXPECT_TRUE(c.cv->coasting());
    EXPECT_FALSE(c.cv->snapTween().IsActive()) << "no slow-down check on the frame coasting starts";
    c.w.engine.Step();
    EXPECT_FALSE(c.cv->coasting());
    EXPECT_TRUE(c.cv->snapTween().IsActive());
}

TEST(CarouselTest, IdleCarouselStepsRightEveryIntervalOfScaledTime)
{
    for (float scale : {1.0f, 0.5f})
    {
        SCOPED_TRACE(scale);
        Carousel c(5);
        Time::set_timeScale(scale);
        const int perStep = int(3 / (0.25f * scale)); // frames of 0.25 s
        std::vector<int> starts;
        bool was = false;
        for (int f = 1; f <= 3 * perStep; ++f)
        {
            c.w.engine.Step(0.25f);
            const bool now = c.cv->snapTween().IsActive();
            if (now && !was)
                starts.push_back(f);
            was = now;
        }
        Time::set_timeScale(1);
        // The constructor's first frame counts too: its 1/60 s tips the first interval.
        EXPECT_EQ(starts, (std::vector<int>{perStep, 2 * perStep, 3 * perStep}));
        EXPECT_NEAR(c.X(), 200, 1e-3) << "two snaps done, the third under way";
    }
}

TEST(CarouselTest, DragRightRecyclesTheLastCellToTheFront)
{
    {
        Carousel c(5);
        c.Press();
        c.updates.clear();
        c.Move(60);
        EXPECT_FLOAT_EQ(c.X(), 60);
        EXPECT_EQ(c.Names(), "4,0,1,2,3");
        EXPECT_FLOAT_EQ(c.CellX("4"), -100);
        EXPECT_EQ(c.updates, (std::vector<std::pair<int, std::string>>{{4, "4"}}));
    }
    {
        Carousel c(5);
        c.Press();
        c.updates.clear();
        for (float dx : {100.f, 100.f, 60.f})
            c.Move(dx);
        EXPECT_EQ(c.updates.size(), 3u);
        EXPECT_EQ(c.Names(), "2,3,4,0,1");
        c.ExpectContiguousRow();
    }
    {
        // At most one cell per notification: a fling of 2.6 cells in one frame recycles one.
        Carousel c(5);
        c.Press();
        c.updates.clear();
        c.Move(260);
        EXPECT_EQ(c.updates.size(), 1u);
        EXPECT_EQ(c.Names(), "4,0,1,2,3");
    }
}

TEST(CarouselTest, AFullLoopEachWayKeepsTheRowWhole)
{
    for (float dir : {1.0f, -1.0f})
    {
        SCOPED_TRACE(dir);
        Carousel c(5);
        c.Press(dir);
        c.updates.clear();
        // Right recycles from x = 50 on, left from x = -350 on: five cells each way.
        const int steps = dir > 0 ? 5 : 8;
        for (int i = 0; i < steps; ++i)
        {
            c.Move(100 * dir);
            c.ExpectContiguousRow();
            // The item shown at the viewport's origin matches the page index.
            const int q = int(std::lround(c.X() / 100));
            const int origin = ((-q) % 5 + 5) % 5;
            EXPECT_NEAR(c.CellX(std::to_string(origin)) + c.X(), 0, 1e-3);
        }
        EXPECT_EQ(c.updates.size(), 5u);
        EXPECT_EQ(c.Names(), "0,1,2,3,4");
        std::vector<int> rows;
        for (auto& u : c.updates)
            rows.push_back(u.first);
        EXPECT_EQ(rows, dir > 0 ? (std::vector<int>{4, 3, 2, 1, 0}) : (std::vector<int>{0, 1, 2, 3, 4}));
    }
}

TEST(CarouselTest, TogglesFollowItemCount)
{
    {
        // Seven toggles for five pages: the first two go at the end of the frame.
        Carousel c(5, 100, true, 7);
        EXPECT_EQ(c.toggles->transform()->childCount(), 5u);
        EXPECT_EQ(c.toggles->transform()->GetChild(0)->gameObject()->name(), "preset2");
        // A second rebuild in the same frame does not count the doomed ones again.
        c.cv->itemCount = 3;
        c.cv->ReloadData();
        c.cv->ReloadData();
        c.w.engine.Step();
        EXPECT_EQ(c.toggles->transform()->childCount(), 3u);
        EXPECT_EQ(c.Names(), "0,1,2");
    }
    {
        Carousel c(1, 100, true);
        EXPECT_FALSE(c.toggles->activeSelf()) << "one item hides the toggles";
        EXPECT_FALSE(c.sv->horizontal);
        EXPECT_EQ(c.Names(), "0");
        c.Press();
        EXPECT_FALSE(c.cv->dragging()) << "drags are ignored";
        c.Move(300);
        c.Release();
        EXPECT_EQ(c.Names(), "0");
        EXPECT_EQ(c.cv->pageIndex(), -1) << "no per-frame work";
    }
    {
        Carousel c(0, 100, true);
        EXPECT_EQ(c.Names(), "");
        EXPECT_FALSE(c.toggles->activeSelf());
        EXPECT_TRUE(c.updates.empty());
    }
}

TEST(CarouselTest, PauseFreezesPageTrackingUntilResume)
{
    Carousel c(5, 100, true);
    c.cv->Pause();
    c.SetX(100);
    c.w.engine.Step();
    c.w.engine.Step();
    EXPECT_EQ(c.cv->pageIndex(), 0);
    EXPECT_EQ(c.Toggled(), 0);
    c.cv->Resume();
    c.w.engine.Step();
    EXPECT_EQ(c.cv->pageIndex(), 1);
    EXPECT_EQ(c.Toggled(), 4);
}

TEST(CarouselTest, ReloadDuringADragPairsOnlyNewCells)
{
    Carousel c(5, 100, true);
    c.Press();
    c.Move(40);
    ASSERT_TRUE(c.cv->dragging());
    std::vector<std::shared_ptr<LayoutRect>> old = c.cv->cells();
    c.updates.clear();
    c.pages.clear();
    c.cv->ReloadData();
    EXPECT_FLOAT_EQ(c.X(), 0);
    EXPECT_EQ(c.content()->childCount(), 10u) << "the old cells wait for the end of the frame";
    EXPECT_EQ(c.updates.size(), 5u);
    // The same frame: a move to 60 recycles a new cell next to a new one.
    c.SetX(60);
    c.cv->dragDirection = D::Right;
    c.cv->OnViewScroll();
    EXPECT_EQ(c.Names(), "4,0,1,2,3");
    EXPECT_FLOAT_EQ(c.cv->cells()[4]->anchoredPosition().x, -100);
    for (size_t i = 0; i < old.size(); ++i)
        EXPECT_EQ(old[i]->gameObject()->name(), std::to_string(i)) << "doomed cells are left alone";
    c.w.engine.Step();
    EXPECT_EQ(c.content()->childCount(), 5u);
    EXPECT_EQ(c.toggles->transform()->childCount(), 5u);
    c.Move(120); // the drag goes on with the new cells: the content is at 160
    EXPECT_EQ(c.Names(), "3,4,0,1,2");
    c.ExpectContiguousRow();
}

TEST(CarouselTest, UnusableCellWidthIsLoggedAndDisablesRecyclingAndSnaps)
{
    for (float width : {0.0f, -20.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        SCOPED_TRACE(width);
        LogCapture log;
        Carousel c(5, width);
        EXPECT_TRUE(log.contains("CarouselView: the cell width")) << "one warning at build";
        c.cv->autoScrollInteral = 0.01f;
        c.SetX(260);
        for (int i = 0; i < 5; ++i)
            c.w.engine.Step();
        c.cv->OnViewScroll();
        c.cv->StartScroll(true, 0);
        c.w.engine.Step();
        EXPECT_EQ(c.Names(), "0,1,2,3,4");
        EXPECT_EQ(c.cv->pageIndex(), 0);
        EXPECT_FALSE(c.cv->snapTween().IsActive());
        EXPECT_FLOAT_EQ(c.X(), 260);
    }
}

TEST(CarouselTest, RefreshItemsUIWalksCellsInCreationOrder)
{
    Carousel c(5, 100, true);
    c.Press();
    c.Move(160); // cell 4 now shows row 4 at the front; creation order is unchanged
    std::vector<std::pair<int, std::string>> seen;
    auto record = [&](int row, LayoutRect* cell) { seen.push_back({row, cell->gameObject()->name()}); };
    c.cv->RefreshItemsUI(record);
    EXPECT_EQ(seen, (std::vector<std::pair<int, std::string>>{{0, "0"}, {1, "1"}, {2, "2"}, {3, "3"}, {4, "4"}}));
    seen.clear();
    c.cv->itemCount = 0;
    c.cv->RefreshItemsUI(record);
    EXPECT_TRUE(seen.empty()) << "no row modulo 0";
    EXPECT_FALSE(c.sv->horizontal);
    EXPECT_FALSE(c.toggles->activeSelf());
}

TEST(CarouselTest, ANeighbourNotNamedByItsRowMovesNothing)
{
    for (const char* name : {"x", "3.0", " 3", "+3", "", "3a"})
    {
        SCOPED_TRACE(std::string("'") + name + "'");
        Carousel c(5);
        c.content()->GetChild(0)->gameObject()->set_name(name);
        LogCapture log;
        c.Press();
        c.updates.clear();
        c.Move(60);
        EXPECT_TRUE(c.updates.empty());
        EXPECT_FLOAT_EQ(c.CellX("4"), 400);
        EXPECT_TRUE(log.contains("is not named by its row"));
    }
}

TEST(CarouselTest, APageWithoutAToggleKeepsTheCurrentOne)
{
    Carousel c(5, 100, true, 2, false); // two toggles, no template: the list is left as it is
    ASSERT_EQ(c.toggles->transform()->childCount(), 2u);
    c.cv->autoScrollInteral = 1e9f;
    c.SetX(-100); // page 4: the toggle at position 1
    c.w.engine.Step();
    EXPECT_EQ(c.Toggled(), 1);
    c.SetX(-200); // page 3: position 2 holds nothing
    c.w.engine.Step();
    EXPECT_EQ(c.cv->pageIndex(), 3);
    EXPECT_EQ(c.Toggled(), 1);
    EXPECT_EQ(c.cv->currentToggle(), c.toggles->transform()->GetChild(1)->gameObject()->GetComponent<Toggle>().get());
}

TEST(CarouselTest, DestructionKillsTheSnapUnlessShuttingDown)
{
    {
        Carousel c(5);
        c.cv->StartScroll(true, 0);
        c.w.engine.Step(0.1f);
        Tween snap = c.cv->snapTween();
        ASSERT_TRUE(snap.IsActive());
        Object::Destroy(c.cv);
        c.w.engine.Step(0.1f);
        EXPECT_FALSE(snap.IsActive());
        const float x = c.X();
        c.w.engine.Step(0.1f);
        EXPECT_FLOAT_EQ(c.X(), x);
    }
    {
        Carousel c(5);
        c.cv->StartScroll(true, 0);
        c.w.engine.Step(0.1f);
        Tween snap = c.cv->snapTween();
        ApplicationUtil::ApplicationDestroy = true;
        Object::Destroy(c.cv);
        c.w.engine.Step(0.1f);
        ApplicationUtil::ApplicationDestroy = false;
        EXPECT_TRUE(snap.IsActive()) << "shutting down: nothing is killed";
        // The content goes too: the snap dies without writing to it.
        Object::Destroy(c.contentObject);
        c.w.engine.Step(0.1f);
        const float x = c.X();
        c.w.engine.Step(0.1f);
        EXPECT_FALSE(snap.IsActive());
        EXPECT_FLOAT_EQ(c.X(), x);
    }
}
