#pragma once
// An endless horizontal carousel on the scroll view of its object: one cell per item, copied
// from `cellPrefab` and laid out left to right under the scroll view's content. While the
// content moves, the cell leaving one end is moved to the other end and shows the next or
// previous row, so the row never runs out; cells are never made or destroyed while scrolling.
//
// State worth knowing:
// - Each cell's object name is the decimal row it shows ("0", "1", ...); recycling reads the
//   neighbour's name back, so the names are state. A neighbour whose name is not a plain
//   decimal integer moves nothing (a warning is logged). The content's sibling order is the
//   cells' left-to-right order.
// - Children of the content or of the toggle list that wait for their end-of-frame
//   destruction are not counted: not as cells, not as toggles, not for onPageChanged.
// - The page index counts the item at the viewport's origin backwards: round-half-even of
//   x / itemWidth, modulo itemCount, made non-negative.
// - A snap (StartScroll) goes through a sequence of `delay` seconds, then a 0.5 s out-quad tween
//   of the content's anchored x; the sequence targets the carousel and the snap the content,
//   so neither outlives what it touches.
// - A cell width of 0 or less, or not finite, is logged at build; then nothing recycles,
//   snaps or steps, and the page index stays 0.
//
// The carousel builds its cells in Start (so scripts may set it up after AddComponent), works
// per frame in Update, and recycles on the scroll view's value-changed notification (at most
// one cell per notification). Requires a ScrollView. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tween/Tween.h"
#include "ui/EventSystem.h"
#include "ui/UIBehaviour.h"

namespace engine {
class LayoutRect;
class ScrollView;
class Toggle;
} // namespace engine

namespace tessary {

class ICarouselViewDataSource
{
public:
    virtual ~ICarouselViewDataSource() = default;
    // Fill `cell` with item `row`.
    virtual void UpdateCellInCaroselView(engine::LayoutRect* cell, int row) = 0;
};

class CarouselView : public engine::UIBehaviour,
                     public ICarouselViewDataSource,
                     public engine::IBeginDragHandler,
                     public engine::IDragHandler,
                     public engine::IEndDragHandler
{
public:
    // Right: the pointer, and with it the content, moved towards larger x.
    enum class DragDirection
    {
        Left = 0,
        Right = 1,
    };
    using CellCall = std::function<void(int, engine::LayoutRect*)>;
    using CreateCall = std::function<void(int, engine::Transform*)>;

    int itemCount = 1;
    float ItemSpacing = 0;
    float autoScrollInteral = 3; // seconds of scaled time
    DragDirection dragDirection = DragDirection::Left;
    ICarouselViewDataSource* dataSource = nullptr; // the carousel itself once created
    CellCall onUpdateItem;
    CellCall onPageChanged;
    CreateCall onCreatItem;
    std::shared_ptr<engine::Transform> toggleList;
    std::shared_ptr<engine::GameObject> togleItem;
    // An authored setting: the template of a cell.
    std::shared_ptr<engine::GameObject> cellPrefab;

    // Content to (0, 0), then a full build.
    void ReloadData();
    // Makes (or keeps, with itemCount 0) the cells; see the build in CarouselView.cpp.
    void CellsInitialSetup();
    // Horizontal scrolling on when itemCount > 1, the toggles brought up to date, then
    // action(i mod itemCount, cell i) for every cell in creation order; nothing with itemCount 0.
    void RefreshItemsUI(const CellCall& action);
    void UpdateCellInCaroselView(engine::LayoutRect* cell, int row) override;
    // The recycling step (the scroll view's value-changed runs it too).
    void OnViewScroll();
    void Pause() { isPause = true; }
    void Resume() { isPause = false; }
    void StartScroll(bool isRight, float delay);

    void OnBeginDrag(engine::PointerEvent& e) override;
    void OnDrag(engine::PointerEvent& e) override;
    void OnEndDrag(engine::PointerEvent& e) override;

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void RequiredComponents(std::vector<engine::RequiredComponent>& out) const override;
    std::shared_ptr<engine::Component> Clone() const override
    {
        return std::shared_ptr<CarouselView>(new CarouselView(*this));
    }
    void RemapReferences(const engine::CopyMap& map) override;
    CarouselView() = default;
    ~CarouselView() override;
    // Registers the scene component type "CarouselView" ("itemCount", "ItemSpacing",
    // "autoScrollInteral", and "cellPrefab", "toggleList", "togleItem" as {"$ref": id}).
    static void RegisterType();

    // Read-only views of the private state, for tests and tools.
    const std::vector<std::shared_ptr<engine::LayoutRect>>& cells() const { return caroselCells; }
    float cellWidth() const { return itemWidth; }
    int pageIndex() const { return currentItemIndex; }
    bool dragging() const { return isDragging; }
    bool coasting() const { return startInertia; }
    bool paused() const { return isPause; }
    float idleTime() const { return timer; }
    engine::Toggle* currentToggle() const { return curToggle.get(); }
    const engine::Tween& snapTween() const { return scorllTween; }
    engine::ScrollView* scrollView() const { return scrollRect.get(); }

protected:
    CarouselView(const CarouselView& o);

private:
    void CellContentInitialSetup();
    void UpdateToggleList();
    engine::LayoutRect* content() const;
    bool widthUsable() const;
    engine::Transform* liveChild(engine::Transform* parent, int position) const;
    engine::Transform* edgeChild(engine::Transform* parent, bool last) const;
    int liveChildCount(engine::Transform* parent) const;
    engine::Toggle* toggleAt(int pageIndex) const;
    void killSnaps();
    void snapNow(bool isRight);

    std::vector<std::shared_ptr<engine::LayoutRect>> caroselCells;
    float itemWidth = 0;
    std::shared_ptr<engine::ScrollView> scrollRect;
    engine::Vector2 lastDragPosition;
    bool isDragging = false;
    bool isDraggingLastFrame = false;
    engine::Tween scorllTween;
    engine::Tween startScrollTween;
    float timer = 0;
    bool isPause = false;
    int currentItemIndex = -1;
    std::shared_ptr<engine::Toggle> curToggle;
    float lastX = 0;
    bool startInertia = false;
    bool m_created = false;
};

} // namespace tessary
