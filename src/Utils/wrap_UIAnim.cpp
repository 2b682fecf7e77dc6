/*
 * Exposes UI tween sequences to Lua: the component with its play calls, the sequence record and
 * the step record. A script builds Step records, puts them in a TweenSequence's steps and that
 * into the component's sequences, then plays it by index or by name. GetSequence hands back the
 * tween itself, so that a script can add to it or watch it. The component type is registered
 * first, and then the three classes are bound.
 */
#include "Utils/UIAnim.h"
#include "lua/Lua.h"
#include "render/Volume.h"
#include "ui/Canvas.h"
#include "ui/Graphic.h"
#include "ui/LayoutRect.h"
#include "ui/Selectable.h"

LUA_BINDINGS(UIAnim)
{
    using tessary::UIAnim;
    using Step = UIAnim::Step;
    using Seq = UIAnim::TweenSequence;
    UIAnim::RegisterType(); // AddComponent by name, also where no package registered it
    // PlaySequence is bound twice under one name, and lua::Pick selects the C++ overload by its
    // signature: one takes an index, the other a sequence name. A plain &UIAnim::PlaySequence
    // would be ambiguous and not compile.
    lua::Class<UIAnim, engine::Component>(L, "Native.UIAnim")
        .Field("sequences", &UIAnim::sequences)
        .Field("debugPlayIndex", &UIAnim::debugPlayIndex)
        .Field("isDebugPlayingTween", &UIAnim::isDebugPlayingTween)
        // Out of range: nil.
        .Method("GetSequence",
            [](UIAnim& a, int idx) -> std::optional<engine::Tween> {
                // The call builds the sequence as well as looking it up, so steps applied at once
                // have already changed the object when it returns.
                engine::Tween t = a.GetSequence(idx);
                // An inactive tween stands for failure. With one sequence, idx 5 and idx -1 both
                // give an inactive handle, which becomes nil here, so a script can test the result
                // with a plain if.
                if (!t.IsActive())
                    return std::nullopt;
                return t;
            })
        .Method("PlaySequence", lua::Pick<void(int)>(&UIAnim::PlaySequence))
        .Method("PlaySequence", lua::Pick<void(const std::string&)>(&UIAnim::PlaySequence))
        .Method("PlayAll", &UIAnim::PlayAll)
        .Method("ForceCompleteSequenceByIndex", &UIAnim::ForceCompleteSequenceByIndex)
        .Enum<UIAnim::AnimType>("AnimType",
            {{"Alpha", UIAnim::AnimType::Alpha}, {"Position", UIAnim::AnimType::Position},
                {"Rotation", UIAnim::AnimType::Rotation}, {"Scale", UIAnim::AnimType::Scale},
                {"VolumeWeight", UIAnim::AnimType::VolumeWeight},
                {"Anchor", UIAnim::AnimType::Anchor}, {"RectSize", UIAnim::AnimType::RectSize},
                {"Pivot", UIAnim::AnimType::Pivot}})
        .Enum<UIAnim::SequenceIndex>("SequenceIndex",
            {{"None", UIAnim::SequenceIndex::None}, {"No1", UIAnim::SequenceIndex::No1},
                {"No2", UIAnim::SequenceIndex::No2}, {"No3", UIAnim::SequenceIndex::No3},
                {"No4", UIAnim::SequenceIndex::No4}, {"No5", UIAnim::SequenceIndex::No5},
                {"No6", UIAnim::SequenceIndex::No6}, {"No7", UIAnim::SequenceIndex::No7},
                {"No8", UIAnim::SequenceIndex::No8}, {"No9", UIAnim::SequenceIndex::No9},
                {"No10", UIAnim::SequenceIndex::No10}, {"No11", UIAnim::SequenceIndex::No11},
                {"No12", UIAnim::SequenceIndex::No12}});

    // Looping is set here for the sequence as a whole; the step record below has no loop fields.
    lua::Class<Seq>(L, "Native.UIAnim.TweenSequence")
        .Factory([] { return std::make_shared<Seq>(); })
        .Field("name", &Seq::name)
        .Field("playOnAwake", &Seq::playOnAwake)
        .Field("playOnEnable", &Seq::playOnEnable)
        .Field("playOnButtonClick", &Seq::playOnButtonClick)
        .Field("useTimeScale", &Seq::useTimeScale)
        .Field("loop", &Seq::loop)
        .Field("loops", &Seq::loops)
        .Field("loopType", &Seq::loopType)
        .Field("steps", &Seq::steps);

    // rect, graphic, canvasGroup and go may be left empty by a script: when the sequence is built,
    // an empty target that the step needs is looked for on the component's own object and written
    // back into this record.
    lua::Class<Step>(L, "Native.UIAnim.Step")
        .Factory([] { return std::make_shared<Step>(); })
        .Field("animType", &Step::animType)
        .Field("rect", &Step::rect)
        .Field("graphic", &Step::graphic)
        .Field("canvasGroup", &Step::canvasGroup)
        .Field("volume", &Step::volume)
        .Field("hasStartValue", &Step::hasStartValue)
        .Field("startValue", &Step::startValue)
        .Field("endValue", &Step::endValue)
        .Field("startVector", &Step::startVector)
        .Field("endVector", &Step::endVector)
        .Field("isAddOn", &Step::isAddOn)
        .Field("firstFrame", &Step::firstFrame)
        .Field("anchorMin", &Step::anchorMin)
        .Field("delay", &Step::delay)
        .Field("ease", &Step::ease)
        .Field("duration", &Step::duration)
        .Field("disableAfterPlay", &Step::disableAfterPlay)
        .Field("go", &Step::go);
}
