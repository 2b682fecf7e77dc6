// Native.UIGuideEvent, its records Native.GuideEventTrigger and Native.GuideEventDialog, the
// four guide enumerations as Native.<Name> tables, and the one label lookup for scripts:
// Native.EnumDisplayNameAttribute.Find(enumName, memberName) -> label or nil.
#include <cmath>

#include "Framework/Attributes/EnumDisplayNameAttribute.h"
#include "Framework/Attributes/LuaEnumAttribute.h"
#include "Framework/UI/UIGuideEvent.h"
#include "lua/Lua.h"

using namespace tessary;

LUA_BINDINGS(UIGuideEvent)
{
    // Runs before the lookups below are bound, so it has finished by the time a script can call
    // Find or IsMarked.
    GuideEnums::Register();
    using DT = GuideEventDialogType;
    // Labels are paired with the native enumerators by hand, so the numeric values follow the
    // native enum, but a new enumerator stays invisible to scripts until it is added to its table
    // here.
    lua::Enum<DT>(L, "Native.GuideEventDialogType",
        {{"Left_Bottom", DT::Left_Bottom}, {"Right_Bottom", DT::Right_Bottom}, {"Center", DT::Center},
            {"Left_Top", DT::Left_Top}, {"Right_Top", DT::Right_Top}});
    using TT = GuideEventTriggerType;
    // FALSE is an ordinary enumerator here. A header that defines a macro of that name, as the
    // Windows headers do, would break this table if included above it.
    lua::Enum<TT>(L, "Native.GuideEventTriggerType",
        {{"Finish_Chapter", TT::Finish_Chapter}, {"Open_Chapter", TT::Open_Chapter},
            {"Before_Id", TT::Before_Id}, {"Title_Id", TT::Title_Id}, {"Arena_Finish", TT::Arena_Finish},
            {"Finish_Task", TT::Finish_Task}, {"FALSE", TT::FALSE}, {"ObjectShow", TT::ObjectShow},
            {"Join_Arena", TT::Join_Arena}, {"Have_Wanted", TT::Have_Wanted}, {"Customize", TT::Customize},
            {"Can_Reach_Title_Id", TT::Can_Reach_Title_Id}});
    using AT = GuideEventActionType;
    // Keys such as Open_New_Objct and Show_Oject match the native enumerators letter for letter,
    // and scripts that use them depend on that spelling.
    lua::Enum<AT>(L, "Native.GuideEventActionType",
        {{"First_Click", AT::First_Click}, {"Create_Panel", AT::Create_Panel},
            {"Open_Chapter", AT::Open_Chapter}, {"Finish_Chapter", AT::Finish_Chapter},
            {"Open_New_Objct", AT::Open_New_Objct}, {"Create_Dialog", AT::Create_Dialog},
            {"Write_Name", AT::Write_Name}, {"Guide_Tips", AT::Guide_Tips}, {"Show_Oject", AT::Show_Oject},
            {"Jump_Scene", AT::Jump_Scene}, {"Back_Scene", AT::Back_Scene}, {"Show_Panel", AT::Show_Panel},
            {"Finish_Step", AT::Finish_Step}, {"Guide_Rect", AT::Guide_Rect},
            {"Guide_Do_Action", AT::Guide_Do_Action}});
    using GT = GuideEventTagType;
    lua::Enum<GT>(L, "Native.GuideEventTagType",
        {{"Left", GT::Left}, {"Right", GT::Right}, {"Top", GT::Top}, {"Bottom", GT::Bottom}});

    lua::Class<EnumDisplayNameAttribute>(L, "Native.EnumDisplayNameAttribute")
        .Static("Find",
            [](const std::string& owner, const std::string& member) -> std::optional<std::string> {
                // A failed lookup gives a null pointer, which becomes an empty optional and so nil
                // in Lua. A found label is copied into a string, so the script holds no pointer
                // into the attribute.
                const EnumDisplayNameAttribute* a = EnumDisplayNameAttribute::Find(owner, member);
                return a ? std::optional<std::string>(a->name) : std::nullopt;
            });
    lua::Class<LuaEnumAttribute>(L, "Native.LuaEnumAttribute")
        .Static("IsMarked", [](const std::string& name) { return LuaEnumAttribute::IsMarked(name); });

    // This record and the dialog record below have a default constructor bound, so scripts can
    // build them and put them into an event's triggers and dialogs. UIGuideEvent itself has none
    // bound here.
    lua::Class<GuideEventTrigger>(L, "Native.GuideEventTrigger")
        .Constructor<>()
        .Field("triggerType", &GuideEventTrigger::triggerType)
        .Field("intParam1", &GuideEventTrigger::intParam1)
        .Field("isTrueId", &GuideEventTrigger::isTrueId)
        .Field("stringParam1", &GuideEventTrigger::stringParam1)
        .Field("stringParam2", &GuideEventTrigger::stringParam2)
        .Field("enabled", &GuideEventTrigger::enabled)
        .Field("targetOject", &GuideEventTrigger::targetOject)
        .Field("isConverse", &GuideEventTrigger::isConverse);
    lua::Class<GuideEventDialog>(L, "Native.GuideEventDialog")
        .Constructor<>()
        .Field("type", &GuideEventDialog::type)
        .Field("textStr", &GuideEventDialog::textStr)
        .Field("paramObjectList", &GuideEventDialog::paramObjectList);

    using G = UIGuideEvent;
    // The offset property converts between stored whole numbers and a float vector. Its getter
    // returns a fresh vector, so changing a component of the result does not reach the event; a
    // script has to assign the whole vector back. Floats hold whole numbers exactly only up to
    // 16777216, so a stored 16777217 reads back as 16777216.
    lua::Class<G, LuaBehaviour>(L, "Native.UIGuideEvent")
        .Field("type", &G::type)
        .Field("timeDelay", &G::timeDelay)
        .Field("textParams", &G::textParams)
        .Field("intParams", &G::intParams)
        .Field("intParams2", &G::intParams2)
        .Field("intParams3", &G::intParams3)
        .Field("intParams4", &G::intParams4)
        .Field("intParams5", &G::intParams5)
        .Field("closeDelayTime", &G::closeDelayTime)
        .Field("isForce", &G::isForce)
        .Field("isOpenRightNow", &G::isOpenRightNow)
        .Field("paramObjct1", &G::paramObjct1)
        .Field("trueButton", &G::trueButton)
        .Field("actionType", &G::actionType)
        .Field("triggers", &G::triggers)
        .Field("dialogs", &G::dialogs)
        .Field("isClosePanel", &G::isClosePanel)
        .Field("tagType", &G::tagType)
        .Field("perfebString", &G::perfebString)
        .Field("perfebString2", &G::perfebString2)
        .Field("targetPosition", &G::targetPosition)
        .Property(
            "offset", [](const G& s) { return engine::Vector2{float(s.offset.x), float(s.offset.y)}; },
            [](G& s, engine::Vector2 v) {
                // Whole units, as authored; out-of-range values clamp rather than overflow.
                auto whole = [](float f) {
                    // NaN and both infinities become 0, so an infinite value does not end up at
                    // the integer limit.
                    if (!std::isfinite(f))
                        return 0;
                    // The limits are applied before the cast because converting an out-of-range
                    // value to int is undefined. The work is done in double since a float cannot
                    // represent 2147483647 and would round it up past the range. Fractions are cut
                    // towards zero: 2.9 gives 2, -2.9 gives -2, and 3000000000 gives 2147483647.
                    return int(std::fmax(-2147483648.0, std::fmin(2147483647.0, std::trunc(double(f)))));
                };
                s.offset = {whole(v.x), whole(v.y)};
            })
        .Field("isCore", &G::isCore)
        .Field("isLastStep", &G::isLastStep)
        .Field("isStopAni", &G::isStopAni)
        .Field("openMask", &G::openMask);
}
