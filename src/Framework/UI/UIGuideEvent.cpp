/*
 * Holds the tables that describe the guide enumerations to the scripts, and the first-frame step
 * of a guide event. Constructing any event runs the registration, which walks the tables, marks
 * each enumeration by name and records a label for its members. When the event starts, it settles
 * its target position and then hands control to the script.
 */
#include "Framework/UI/UIGuideEvent.h"

#include "Framework/Attributes/EnumDisplayNameAttribute.h"
#include "Framework/Attributes/LuaEnumAttribute.h"

namespace tessary {

const std::vector<std::pair<const char*, std::vector<GuideEnumMember>>>& GuideEnums::All()
{
    // Each entry gives name, value and label, and must be kept in step by hand with the enum
    // declarations in the header.
    static const std::vector<std::pair<const char*, std::vector<GuideEnumMember>>> all = {
        {"GuideEventDialogType",
            {{"Left_Bottom", 1, "左下"}, {"Right_Bottom", 2, "右下"}, {"Center", 3, "中间"},
                {"Left_Top", 4, "左上"}, {"Right_Top", 5, "右上"}}},
        {"GuideEventTriggerType",
            {{"Finish_Chapter", 200, "完成关卡"}, {"Open_Chapter", 300, "开启关卡"},
                {"Before_Id", 400, "前置ID"}, {"Title_Id", 500, "处于某种头衔"},
                {"Arena_Finish", 600, "通关竞技场"}, {"Finish_Task", 800, "完成任务"},
                {"FALSE", 900, "FALSE"}, {"ObjectShow", 1000, "页签或者面板显示"},
                {"Join_Arena", 1100, "加入竞技场分组"}, {"Have_Wanted", 1200, "获得悬赏令"},
                {"Customize", 1300, "自定义条件"}, {"Can_Reach_Title_Id", 1400, "领取任务可以到达头衔"}}},
        {"GuideEventActionType",
            {{"First_Click", 1, "首次点击"}, {"Create_Panel", 10, "创建手指"},
                {"Open_Chapter", 20, "章节开启"}, {"Finish_Chapter", 30, "通关章节"},
                {"Open_New_Objct", 40, "开启功能图标"}, {"Create_Dialog", 50, "创建对话"},
                {"Write_Name", 60, "起名面板"}, {"Guide_Tips", 70, "通用提示"},
                {"Show_Oject", 80, "显示组件"}, {"Jump_Scene", 90, "跳转界面(会暂停后面事件触发)"},
                {"Back_Scene", 100, "返回界面(不会暂停后面)"}, {"Show_Panel", 110, "弹出面板"},
                {"Finish_Step", 120, "结束一个步骤"}, {"Guide_Rect", 130, "矩形框提醒"},
                {"Guide_Do_Action", 140, "自定义动作"}}},
        {"GuideEventTagType", {{"Left", 1, "左"}, {"Right", 2, "右"}, {"Top", 3, "上"}, {"Bottom", 4, "下"}}},
    };
    return all;
}

void GuideEnums::Register()
{
    // The initialiser of a function-local static runs once, so later constructions skip the loops;
    // if it throws, the next call tries again.
    static const bool done = [] {
        for (const auto& [name, members] : All())
        {
            // Labels are filed under enumeration and member name together, since Open_Chapter
            // occurs as trigger 300 and as action 20.
            LuaEnumAttribute::Mark(name);
            for (const auto& m : members)
                EnumDisplayNameAttribute::Set(name, m.name, EnumDisplayNameAttribute(m.label, true));
        }
        return true;
    }();
    (void)done;
}

void UIGuideEvent::Start()
{
    // An object without a layout rectangle keeps the authored position.
    if (engine::Alive(paramObjct1))
        if (engine::Transform* t = paramObjct1->transform(); t && t->asLayoutRect())
            targetPosition = t->localPosition();
    // Runs last so that the script's "Start" already sees the final targetPosition.
    LuaBehaviour::Start();
}

} // namespace tessary
