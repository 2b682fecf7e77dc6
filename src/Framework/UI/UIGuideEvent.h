#pragma once
// One step of the tutorial guide, driven by the guide scripts: the framework carries the
// step's settings, its trigger and dialog records and the four guide enumerations (marked for
// the scripts, each member with its display label), and on the first frame takes the
// target position from `paramObjct1`'s layout rectangle (an object without one keeps the
// authored position) before calling the script's "Start". No default script. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Framework/LuaBehaviour/LuaBehaviour.h"

namespace tessary {

enum class GuideEventDialogType
{
    Left_Bottom = 1,
    Right_Bottom = 2,
    Center = 3,
    Left_Top = 4,
    Right_Top = 5,
};

enum class GuideEventTriggerType
{
    Finish_Chapter = 200,
    Open_Chapter = 300,
    Before_Id = 400,
    Title_Id = 500,
    Arena_Finish = 600,
    Finish_Task = 800,
    FALSE = 900,
    ObjectShow = 1000,
    Join_Arena = 1100,
    Have_Wanted = 1200,
    Customize = 1300,
    Can_Reach_Title_Id = 1400,
};

enum class GuideEventActionType
{
    First_Click = 1,
    Create_Panel = 10,
    Open_Chapter = 20,
    Finish_Chapter = 30,
    Open_New_Objct = 40,
    Create_Dialog = 50,
    Write_Name = 60,
    Guide_Tips = 70,
    Show_Oject = 80,
    Jump_Scene = 90,
    Back_Scene = 100,
    Show_Panel = 110,
    Finish_Step = 120,
    Guide_Rect = 130,
    Guide_Do_Action = 140,
};

enum class GuideEventTagType
{
    Left = 1,
    Right = 2,
    Top = 3,
    Bottom = 4,
};

// One member of a guide enumeration: its name, value and display label.
struct GuideEnumMember
{
    const char* name;
    int value;
    const char* label;
};

struct GuideEnums
{
    // The four enumerations by name, members in declaration order.
    static const std::vector<std::pair<const char*, std::vector<GuideEnumMember>>>& All();
    // Marks the enumerations (LuaEnumAttribute) and records every label
    // (EnumDisplayNameAttribute); idempotent.
    static void Register();
};

struct GuideEventTrigger
{
    GuideEventTriggerType triggerType = GuideEventTriggerType(0);
    int intParam1 = 0;
    bool isTrueId = true;
    std::string stringParam1;
    std::string stringParam2;
    bool enabled = true;
    std::shared_ptr<engine::GameObject> targetOject;
    bool isConverse = false;
};

struct GuideEventDialog
{
    GuideEventDialogType type = GuideEventDialogType::Left_Bottom;
    std::string textStr;
    std::vector<std::shared_ptr<engine::GameObject>> paramObjectList;
};

class UIGuideEvent : public LuaBehaviour
{
public:
    UIGuideEvent() { GuideEnums::Register(); }

    int type = 0;
    float timeDelay = 0;
    std::string textParams;
    int intParams = 0, intParams2 = 0, intParams3 = 0, intParams4 = 0, intParams5 = 0;
    int closeDelayTime = 0;
    bool isForce = true;
    bool isOpenRightNow = false;
    std::shared_ptr<engine::GameObject> paramObjct1;
    std::shared_ptr<engine::GameObject> trueButton;
    GuideEventActionType actionType = GuideEventActionType(0);
    std::vector<std::shared_ptr<GuideEventTrigger>> triggers;
    std::optional<std::vector<std::shared_ptr<GuideEventDialog>>> dialogs;
    bool isClosePanel = false;
    GuideEventTagType tagType = GuideEventTagType::Top;
    std::string perfebString;
    std::string perfebString2;
    engine::Vector3 targetPosition;
    struct IntPair
    {
        int x = 0, y = 0;
    } offset; // whole units
    bool isCore = false;
    bool isLastStep = false;
    bool isStopAni = true;
    bool openMask = true;

    void Start() override;
};

} // namespace tessary
