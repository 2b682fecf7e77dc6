// Script-bound widgets over packed stand-in scripts: which script each widget loads, the table
// view's events and predicates, the guide step's target position, and the guide enumerations'
// values and labels as the scripts read them.
#include <gtest/gtest.h>

#include <functional>

#include "Framework/Attributes/EnumDisplayNameAttribute.h"
#include "Framework/Attributes/LuaEnumAttribute.h"
#include "Framework/UI/ScriptBoundWidgets.h"
#include "Framework/UI/UIGuideEvent.h"
#include "Framework/UI/UIPointerListener.h"
#include "Framework/UI/UITableView.h"
#include "HostEnv.h"
#include "ui/LayoutRect.h"
#include "ui/Selectable.h"

using namespace tessary;
using hosttest::HostEnv;

namespace {

class Widgets : public HostEnv
{
protected:
    // The scripts are written before Pack, which has to see them all. Start copies targetPosition
    // into the global `seen`, which lets the guide test find out what the script could read at
    // that moment.
    void SetUp() override
    {
        HostEnv::SetUp();
        // Each stand-in records its own path when it wakes.
        for (const char* path : {"Framework/EngineExt/UITableView.lua", "Framework/EngineExt/UITabButton.lua",
                 "Modules/Common/OnlyShowInHighQuality.lua", "Framework/EngineExt/UISwallowTouch.lua",
                 "Framework/EngineExt/LazyLoadNode.lua", "Framework/EngineExt/UISpineTest.lua", "Authored.lua",
                 "Other/Touch.lua", "Guide.lua"})
            Script(path, std::string("local M = {}\n"
                                     "function M.Awake(self) woke = woke or {} woke[#woke + 1] = '") +
                             path + "' end\n"
                                    "function M.Start(self) started = (started or 0) + 1\n"
                                    "  seen = self.luaBehaviour.targetPosition end\n"
                                    "return M\n");
        Pack();
        // Woke() passes `woke` to table.concat, which raises an error on nil, so the table must
        // exist even when no script wakes.
        Run("woke = {}");
    }

    // A widget with `scriptFile` set before it wakes (as scene loading does).
    template <class W>
    std::shared_ptr<W> Make(const std::string& scriptFile)
    {
        // The component is built first and attached last. Attaching is what wakes it, so a
        // scriptFile set afterwards would come too late to choose the script.
        auto w = std::make_shared<W>();
        w->scriptFile = scriptFile;
        engine::GameObject::Create("widget")->AddComponentInstance(w);
        return w;
    }
    // Paths are joined with commas in waking order, so a script that woke twice would show up as
    // two entries. No waking gives an empty string.
    std::string Woke() { return Eval<std::string>("table.concat(woke, ',')"); }
};

} // namespace

TEST_F(Widgets, EachWidgetLoadsItsDefaultOrAuthoredScriptByItsOwnRule)
{
    // The rows cover four rules. The first three widgets use the authored script and fall back to
    // their default. UISwallowTouch replaces even an authored path with its default. LazyLoadNode
    // and UISpineAsync report a default but load nothing when scriptFile is empty. UIGuideEvent
    // has no default at all.
    struct Case
    {
        const char* widget;
        // Hides the widget type behind a common LuaBehaviour pointer, so that one loop can drive
        // seven different Make instantiations.
        std::function<std::shared_ptr<LuaBehaviour>(const std::string&)> make;
        const char* authoredLoads; // with scriptFile "Authored.lua"
        const char* emptyLoads;    // with scriptFile ""
        const char* defaultScript;
    } cases[] = {
        {"UITableView", [&](auto& f) { return Make<UITableView>(f); }, "Authored.lua",
            "Framework/EngineExt/UITableView.lua", "Framework/EngineExt/UITableView.lua"},
        {"UITabButton", [&](auto& f) { return Make<UITabButton>(f); }, "Authored.lua",
            "Framework/EngineExt/UITabButton.lua", "Framework/EngineExt/UITabButton.lua"},
        {"OnlyShowInHighQuality", [&](auto& f) { return Make<OnlyShowInHighQuality>(f); }, "Authored.lua",
            "Modules/Common/OnlyShowInHighQuality.lua", "Modules/Common/OnlyShowInHighQuality.lua"},
        {"UISwallowTouch", [&](auto& f) { return Make<UISwallowTouch>(f); }, "Framework/EngineExt/UISwallowTouch.lua",
            "Framework/EngineExt/UISwallowTouch.lua", "Framework/EngineExt/UISwallowTouch.lua"},
        {"LazyLoadNode", [&](auto& f) { return Make<LazyLoadNode>(f); }, "Authored.lua", "",
            "Framework/EngineExt/LazyLoadNode.lua"},
        {"UISpineAsync", [&](auto& f) { return Make<UISpineAsync>(f); }, "Authored.lua", "",
            "Framework/EngineExt/UISpineTest.lua"},
        {"UIGuideEvent", [&](auto& f) { return Make<UIGuideEvent>(f); }, "Authored.lua", "", ""},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.widget);
        for (const char* file : {"Authored.lua", ""})
        {
            SCOPED_TRACE(std::string("scriptFile '") + file + "'");
            // Cleared before each creation; otherwise the path of the previous widget would still
            // be in the list and the comparison would fail.
            Run("woke = {}");
            auto w = k.make(file);
            // An empty expectation does double duty: no script may have woken, and the widget must
            // have no script environment.
            const std::string want = *file ? k.authoredLoads : k.emptyLoads;
            EXPECT_EQ(Woke(), want);
            EXPECT_EQ(w->scriptEnv().isNil(), want.empty());
            // The reported default doesn't depend on scriptFile, so it is the same for both files,
            // including where it isn't loaded.
            EXPECT_EQ(w->GetDefaultLuaScript(), k.defaultScript);
        }
    }
    // The touch blocker reads DefaultScriptFile at creation and brings its pointer listener.
    UISwallowTouch::DefaultScriptFile = "Other/Touch.lua";
    Run("woke = {}");
    auto touch = Make<UISwallowTouch>("Authored.lua");
    // The default is a static that outlives this test, so it is put back right after the creation.
    // The checks that follow still expect the other path, because the widget took it when it was
    // created.
    UISwallowTouch::DefaultScriptFile = "Framework/EngineExt/UISwallowTouch.lua";
    EXPECT_EQ(Woke(), "Other/Touch.lua");
    EXPECT_EQ(touch->scriptFile, "Other/Touch.lua");
    // Added by type this time, with no scriptFile set beforehand, to show that the listener
    // arrives without being asked for.
    auto added = engine::GameObject::Create("touch")->AddComponent<UISwallowTouch>();
    EXPECT_TRUE(added->gameObject()->GetComponent<UIPointerListener>());
}

TEST_F(Widgets, TableViewForwardsPointerEventsAndOffersAlignmentByScrollDirection)
{
    // Only the rectangle and the table view are added by hand; the scroll view found next was
    // brought by the table view.
    auto go = engine::GameObject::Create("table");
    go->AddComponent<engine::LayoutRect>();
    auto table = go->AddComponent<UITableView>();
    auto scroll = go->GetComponent<engine::ScrollView>();
    ASSERT_TRUE(scroll) << "the table view brings its scroll view";
    std::string calls;
    engine::PointerEvent e;
    // Builds a callback that appends its label, then "+" if it received the very event passed in
    // or "?" for another one. It holds `calls` and `e` by reference, so it may run only while
    // those locals exist.
    auto note = [&](const char* what) {
        return [&calls, what, &e](engine::PointerEvent* p) { calls += std::string(what) + (p == &e ? "+" : "?") + " "; };
    };
    // Without callbacks the events still track the drag.
    table->OnBeginDrag(e);
    EXPECT_TRUE(table->isDragging);
    table->OnEndDrag(e);
    EXPECT_FALSE(table->isDragging);
    table->pointBeginDrag = note("begin");
    table->pointEndDrag = note("end");
    table->pointerDown = note("down");
    table->pointerUp = note("up");
    // Down and up enclose the drag, so the string checks the order, the number of calls and the
    // identity of the event in one comparison.
    table->OnPointerDown(e);
    table->OnBeginDrag(e);
    EXPECT_TRUE(table->isDragging);
    table->OnEndDrag(e);
    table->OnPointerUp(e);
    EXPECT_EQ(calls, "down+ begin+ end+ up+ ");

    // Aligning along an axis needs more than one piece and scrolling along the other axis. With 2
    // pieces and vertical scrolling, the horizontal alignment shows and the vertical one doesn't;
    // 3 pieces scrolling both ways show both. With 1 or 0 pieces neither shows, whatever the
    // scrolling.
    struct Case
    {
        int inPieces;
        bool horizontal, vertical;
        bool showH, showV;
    } cases[] = {{1, false, true, false, false}, {1, true, false, false, false}, {1, true, true, false, false},
        {2, false, true, true, false}, {2, true, false, false, true}, {3, true, true, true, true},
        {0, true, true, false, false}};
    for (const auto& k : cases)
    {
        SCOPED_TRACE(testing::Message() << k.inPieces << " h" << k.horizontal << " v" << k.vertical);
        table->inPieces = k.inPieces;
        scroll->horizontal = k.horizontal;
        scroll->vertical = k.vertical;
        EXPECT_EQ(table->showHorizontalAlignment(), k.showH);
        EXPECT_EQ(table->showVerticalAlignment(), k.showV);
    }
    // No scroll view: neither.
    engine::Object::DestroyImmediate(scroll);
    // The last case left 0 pieces, which hides both alignments by itself. With 2 pieces, the
    // absent scroll view is what makes the answers false.
    table->inPieces = 2;
    EXPECT_FALSE(table->showHorizontalAlignment());
    EXPECT_FALSE(table->showVerticalAlignment());
}

TEST_F(Widgets, GuideStepTakesItsTargetFromTheParameterRectangleOnItsFirstFrame)
{
    struct Case
    {
        const char* name;
        int param; // 0 none, 1 a layout rectangle, 2 a plain object
        // All guides start at {1, 2, 3}. A parameter with a layout rectangle replaces that with
        // its local position; a plain object is ignored although it was moved to {9, 9, 9}.
        engine::Vector3 want;
    } cases[] = {{"none", 0, {1, 2, 3}}, {"rect", 1, {40, -5, 0}}, {"plain", 2, {1, 2, 3}}};
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.name);
        // The globals survive from one case to the next, so a stale count or position would
        // otherwise pass for this case's result.
        Run("started = 0 seen = nil");
        auto guide = std::make_shared<UIGuideEvent>();
        guide->scriptFile = "Guide.lua";
        guide->targetPosition = {1, 2, 3};
        if (k.param)
        {
            // The parameter is set before the guide is attached, so it is in place by the time the
            // first frame reads it.
            guide->paramObjct1 = engine::GameObject::Create("param");
            if (k.param == 1)
                guide->paramObjct1->AddComponent<engine::LayoutRect>()->set_localPosition({40, -5, 0});
            else
                guide->paramObjct1->transform()->set_localPosition({9, 9, 9});
        }
        engine::GameObject::Create("guide")->AddComponentInstance(guide);
        EXPECT_EQ(guide->targetPosition, (engine::Vector3{1, 2, 3})) << "not before the first frame";
        // Runs the first frame, in which the target is taken over and Start is called.
        Step();
        EXPECT_EQ(guide->targetPosition, k.want);
        EXPECT_EQ(Eval<int>("started"), 1) << "Start is still called";
        // `seen` was stored by the script's own Start, so 40 in the "rect" case proves that the
        // position is taken over before the script's Start runs, not after it.
        EXPECT_EQ(Eval<double>("seen.x"), k.want.x) << "the script's Start sees the position";
    }
    // This guide is never attached to an object, so the checks see the plain initial values of its
    // fields.
    UIGuideEvent defaults;
    EXPECT_TRUE(defaults.isForce && defaults.isStopAni && defaults.openMask);
    EXPECT_EQ(defaults.tagType, GuideEventTagType::Top);
    // Zero matches no row of the action type in the enumeration test below, where the lowest value
    // is 1.
    EXPECT_EQ(int(defaults.actionType), 0);
    EXPECT_FALSE(defaults.dialogs.has_value());
    GuideEventTrigger trigger;
    EXPECT_TRUE(trigger.isTrueId && trigger.enabled && !trigger.isConverse);
    EXPECT_EQ(GuideEventDialog{}.type, GuideEventDialogType::Left_Bottom);
}

TEST_F(Widgets, GuideEnumerationsReachTheScriptsWithTheirLabels)
{
    // Every member: its value and label through the script face, and the label record.
    struct Member
    {
        // Owner and name are needed together, since a name can occur in two enumerations:
        // Open_Chapter is 300 as a trigger and 20 as an action.
        const char* owner;
        const char* name;
        int value;
        const char* label;
    } members[] = {
        {"GuideEventDialogType", "Left_Bottom", 1, "左下"},
        {"GuideEventDialogType", "Right_Bottom", 2, "右下"},
        {"GuideEventDialogType", "Center", 3, "中间"},
        {"GuideEventDialogType", "Left_Top", 4, "左上"},
        {"GuideEventDialogType", "Right_Top", 5, "右上"},
        {"GuideEventTriggerType", "Finish_Chapter", 200, "完成关卡"},
        {"GuideEventTriggerType", "Open_Chapter", 300, "开启关卡"},
        {"GuideEventTriggerType", "Before_Id", 400, "前置ID"},
        {"GuideEventTriggerType", "Title_Id", 500, "处于某种头衔"},
        {"GuideEventTriggerType", "Arena_Finish", 600, "通关竞技场"},
        {"GuideEventTriggerType", "Finish_Task", 800, "完成任务"},
        {"GuideEventTriggerType", "FALSE", 900, "FALSE"},
        {"GuideEventTriggerType", "ObjectShow", 1000, "页签或者面板显示"},
        {"GuideEventTriggerType", "Join_Arena", 1100, "加入竞技场分组"},
        {"GuideEventTriggerType", "Have_Wanted", 1200, "获得悬赏令"},
        {"GuideEventTriggerType", "Customize", 1300, "自定义条件"},
        {"GuideEventTriggerType", "Can_Reach_Title_Id", 1400, "领取任务可以到达头衔"},
        {"GuideEventActionType", "First_Click", 1, "首次点击"},
        {"GuideEventActionType", "Create_Panel", 10, "创建手指"},
        {"GuideEventActionType", "Open_Chapter", 20, "章节开启"},
        {"GuideEventActionType", "Finish_Chapter", 30, "通关章节"},
        {"GuideEventActionType", "Open_New_Objct", 40, "开启功能图标"},
        {"GuideEventActionType", "Create_Dialog", 50, "创建对话"},
        {"GuideEventActionType", "Write_Name", 60, "起名面板"},
        {"GuideEventActionType", "Guide_Tips", 70, "通用提示"},
        {"GuideEventActionType", "Show_Oject", 80, "显示组件"},
        {"GuideEventActionType", "Jump_Scene", 90, "跳转界面(会暂停后面事件触发)"},
        {"GuideEventActionType", "Back_Scene", 100, "返回界面(不会暂停后面)"},
        {"GuideEventActionType", "Show_Panel", 110, "弹出面板"},
        {"GuideEventActionType", "Finish_Step", 120, "结束一个步骤"},
        {"GuideEventActionType", "Guide_Rect", 130, "矩形框提醒"},
        {"GuideEventActionType", "Guide_Do_Action", 140, "自定义动作"},
        {"GuideEventTagType", "Left", 1, "左"},
        {"GuideEventTagType", "Right", 2, "右"},
        {"GuideEventTagType", "Top", 3, "上"},
        {"GuideEventTagType", "Bottom", 4, "下"},
    };
    // Counts the rows for each enumeration, to be compared with the size of the script table once
    // all rows are checked.
    std::map<std::string, int> counts;
    for (const auto& m : members)
    {
        SCOPED_TRACE(std::string(m.owner) + "." + m.name);
        ++counts[m.owner];
        // For example "Native.GuideEventTagType.Top", which must evaluate to 3.
        const std::string path = std::string("Native.") + m.owner + "." + m.name;
        EXPECT_EQ(Eval<int>(path), m.value);
        EXPECT_EQ(Eval<std::string>(std::string("Native.EnumDisplayNameAttribute.Find('") + m.owner + "', '" +
                                    m.name + "')"),
            m.label);
        const EnumDisplayNameAttribute* a = EnumDisplayNameAttribute::Find(m.owner, m.name);
        // Fatal on purpose, because the next check dereferences the pointer.
        ASSERT_TRUE(a);
        EXPECT_TRUE(a->enabled);
        EXPECT_TRUE(LuaEnumAttribute::IsMarked(m.owner));
    }
    // The rows have already been found in the script tables, so an equal number of entries rules
    // out a member that this list doesn't mention. A new member therefore needs a new row here.
    for (const auto& [owner, n] : counts)
    {
        SCOPED_TRACE(owner);
        // No other member exists (the trigger type has no 700).
        EXPECT_EQ(Eval<int>("(function() local n = 0 for _ in pairs(Native." + owner + ") do n = n + 1 end return n end)()"), n);
    }
    // An unknown name gives nil in the script and raises no error.
    EXPECT_TRUE(Eval<bool>("Native.EnumDisplayNameAttribute.Find('GuideEventTagType', 'Middle') == nil"));
}
