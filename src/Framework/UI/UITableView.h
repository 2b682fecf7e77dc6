#pragma once
// A table view laid out by its script (by default "Framework/EngineExt/UITableView.lua"):
// the framework carries the settings for the script, keeps `isDragging`, and forwards the
// begin-drag, end-drag, down and up events to the script's callbacks (each only when set).
// The scroll view on the same object hears the same events from the event system.
// Requires a ScrollView. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "Framework/LuaBehaviour/LuaBehaviour.h"
#include "ui/EventSystem.h"

namespace tessary {

class UITableView : public LuaBehaviour,
                    public engine::IBeginDragHandler,
                    public engine::IEndDragHandler,
                    public engine::IPointerDownHandler,
                    public engine::IPointerUpHandler
{
public:
    enum class VerticalFillOrder
    {
        TOP_TO_DOWN = 0,
        BOTTOM_TO_UP = 1,
    };
    enum class HorizontalFillOrder
    {
        LEFT_TO_RIGHT = 0,
        RIGHT_TO_LEFT = 1,
    };
    enum class TableViewHorizontalAlignment
    {
        Left = 1,
        Center = 2,
        Right = 3,
    };
    enum class TableViewVerticalAlignment
    {
        Top = 1,
        Center = 2,
        Buttom = 3,
    };
    using PointerCall = std::function<void(engine::PointerEvent*)>;

    static constexpr const char* kDefaultScript = "Framework/EngineExt/UITableView.lua";

    std::shared_ptr<engine::GameObject> cellItem;
    bool supportAsync = true;
    engine::Vector2 cellSize;
    bool adjustItemWidth = false;
    bool adjustItemHeight = false;
    float startMargin = 0;
    float endMargin = 0;
    float itemSpace = 2;
    VerticalFillOrder verticalFillOrder = VerticalFillOrder::TOP_TO_DOWN;
    HorizontalFillOrder horizontalFillOrder = HorizontalFillOrder::LEFT_TO_RIGHT;
    int inPieces = 1;
    bool alignCenterInLastRow = false;
    bool alignCenterWhenNotShowFull = false;
    TableViewHorizontalAlignment horizontalAlignment = TableViewHorizontalAlignment::Right;
    TableViewVerticalAlignment verticalAlignment = TableViewVerticalAlignment::Center;
    float horizontalMargin = 0;
    float verticalMargin = 0;
    int eachPageLength = 20;
    bool useCellAnimationNew = false;
    float firstItemDelay = 0;
    float itemInterval = 0;
    std::string cellAnimationName = "item";
    bool isDragging = false;
    PointerCall pointBeginDrag, pointEndDrag, pointerUp, pointerDown;

    std::string GetDefaultLuaScript() override { return kDefaultScript; }
    // Whether the per-row (vertical scrolling) or per-column (horizontal scrolling) alignment
    // settings apply: more than one piece and a scroll view on the object scrolling that way.
    bool showHorizontalAlignment() const;
    bool showVerticalAlignment() const;

    void OnBeginDrag(engine::PointerEvent& e) override;
    void OnEndDrag(engine::PointerEvent& e) override;
    void OnPointerDown(engine::PointerEvent& e) override;
    void OnPointerUp(engine::PointerEvent& e) override;

    void Awake() override;
    void RequiredComponents(std::vector<engine::RequiredComponent>& out) const override;
};

} // namespace tessary
