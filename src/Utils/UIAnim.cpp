/*
 * Builds and runs tween sequences for UI elements from lists of steps. The play methods, Start,
 * OnEnable and button clicks all go through GetSequence, which kills the earlier run of the same
 * index and turns each step into a delay, an activation, its tweens and an optional deactivation.
 * AppendTweens makes the tweens, while PlayRightNow writes the start value at once for firstFrame
 * steps. The handles sit in `seqs` under the index in `sequences`, so that index is the identity
 * of a sequence. The last part reads the same structures from scene settings.
 */
#include "Utils/UIAnim.h"

#include <utility>

#include "Framework/Extension/UnityEngineDebugExtension.h"
#include "Utils/AnimSettings.h"
#include "Framework/Extension/UnityEngineObjectExtention.h"
#include "engine/ClassRegistry.h"
#include "engine/Instantiate.h"
#include "render/Volume.h"
#include "ui/Canvas.h"
#include "ui/Graphic.h"
#include "ui/LayoutRect.h"
#include "ui/Selectable.h"

namespace tessary {

using engine::Tween;
using engine::Tweens;
using engine::Vector2;
using engine::Vector3;

namespace {

Vector2 XY(Vector3 v) { return {v.x, v.y}; }

// Activates or deactivates the step's object when it is set, read when the callback runs.
std::function<void()> Activate(const std::shared_ptr<UIAnim::Step>& step, bool on)
{
    // Captures the step rather than its object, because AppendTweens may set step->go after this
    // callback has been appended. The shared pointer also keeps the step alive as long as the
    // callback.
    return [step, on] {
        if (engine::Alive(step->go))
            step->go->SetActive(on);
    };
}

} // namespace

// Copies sequences and steps deeply, since playing writes into the steps (go, rect, canvasGroup,
// graphic) and RemapReferences rewrites them. Sharing them would let a clone redirect its source.
// Running tweens and the `started` flag are not carried over.
UIAnim::UIAnim(const UIAnim& o)
    : Component(o), debugPlayIndex(o.debugPlayIndex), isDebugPlayingTween(o.isDebugPlayingTween)
{
    for (auto& s : o.sequences)
    {
        if (!s)
        {
            // Null entries are kept so that every index means the same sequence in the clone.
            sequences.push_back(nullptr);
            continue;
        }
        auto copy = std::make_shared<TweenSequence>(*s);
        for (auto& step : copy->steps)
            if (step)
                step = std::make_shared<Step>(*step);
        sequences.push_back(std::move(copy));
    }
}

std::shared_ptr<engine::Component> UIAnim::Clone() const
{
    return std::shared_ptr<UIAnim>(new UIAnim(*this));
}

// Relies on the deep copy made by the constructor: the references are replaced in place, step by
// step. A reference added to Step or TweenSequence needs a line here, or a clone would go on
// driving the source's object.
void UIAnim::RemapReferences(const engine::CopyMap& map)
{
    for (auto& s : sequences)
    {
        if (!s)
            continue;
        s->playOnButtonClick = map(s->playOnButtonClick);
        for (auto& st : s->steps)
            if (st)
            {
                st->rect = map(st->rect);
                st->graphic = map(st->graphic);
                st->canvasGroup = map(st->canvasGroup);
                st->volume = map(st->volume);
                st->go = map(st->go);
            }
    }
}

// Gives the rectangle a step drives: its own if alive, otherwise this object's transform when that
// is a LayoutRect. The fallback is stored in step.rect, which also keeps the returned raw pointer
// valid. The result is null when the transform is of another kind.
engine::LayoutRect* UIAnim::RectOf(Step& step)
{
    if (!engine::Alive(step.rect))
    {
        auto* own = dynamic_cast<engine::LayoutRect*>(transform());
        step.rect = own ? std::static_pointer_cast<engine::LayoutRect>(own->shared_from_this())
                        : nullptr;
    }
    return engine::Alive(step.rect) ? step.rect.get() : nullptr;
}

// Builds the sequence for one index and records it as the current run. Steps play one after
// another: with delay 0.5 and duration 1, then delay 0.2 and duration 0.3, the first tween runs
// from 0.5 to 1.5 and the second from 1.7 to 2.0. A bad index logs a warning and returns an empty
// handle.
Tween UIAnim::GetSequence(int idx)
{
    if (idx < 0 || idx >= int(sequences.size()))
    {
        UnityEngineDebugExtension::LogWarning(
            engine::TextOf(gameObject()) + " idx越界 idx=" + std::to_string(idx));
        return {};
    }
    Tween seq = Tweens::Sequence();
    if (auto it = seqs.find(idx); it != seqs.end())
    {
        // The old run is killed, not completed, so its targets stay where they are and the new
        // steps are built from those values.
        it->second.Kill();
        it->second = seq;
    }
    else
        seqs.emplace(idx, seq);
    auto def = sequences[size_t(idx)]; // held: a callback may replace the array
    if (!def)
        return seq;
    // The step is copied as a shared pointer, which holds it while its tweens are built.
    for (auto step : def->steps)
    {
        if (!step)
            continue;
        if (step->delay > 0)
            seq.AppendInterval(step->delay);
        // Appended after the delay, so the object stays as it is during the wait and is switched
        // on just before the tweens.
        seq.AppendCallback(Activate(step, true));
        // A firstFrame step without a volume is sent to AppendTweens as well, which logs the
        // problem and returns false.
        bool missingVolume = step->animType == AnimType::VolumeWeight && !engine::Alive(step->volume);
        // This runs during building, before any delay has passed. Such a step adds no tween of its
        // own, so it contributes just the delay and the callbacks to the timeline.
        if (step->firstFrame && !missingVolume)
            PlayRightNow(*step);
        else if (!AppendTweens(seq, step))
            return seq; // a VolumeWeight step without a volume ends the building
        if (step->disableAfterPlay)
            seq.AppendCallback(Activate(step, false));
    }
    if (def->loop)
        seq.SetLoops(def->loops, def->loopType);
    seq.SetTimeScaleIndependent(!def->useTimeScale);
    return seq;
}

// Appends the tweens of one step. False means that building must stop; true means go on, even when
// the step had no target and added nothing. Whenever a target is found, step.go is pointed at its
// object, and that is the object the callbacks switch on and off.
bool UIAnim::AppendTweens(Tween& seq, const std::shared_ptr<Step>& sp)
{
    Step& step = *sp;
    // Both tweens already exist when they get here, so an unwanted start tween is killed instead
    // of being left outside the sequence. The start tween has duration 0: it jumps to the start
    // value when the step's turn comes, and the end tween then runs with the ease.
    auto append = [&](Tween start, Tween end) {
        if (step.hasStartValue)
            seq.Append(start);
        else
            start.Kill();
        seq.Append(end.SetEase(step.ease));
    };
    switch (step.animType)
    {
    case AnimType::Alpha:
    {
        std::shared_ptr<engine::CanvasGroup> group =
            engine::Alive(step.canvasGroup) ? step.canvasGroup : nullptr;
        std::shared_ptr<engine::Graphic> graphic = engine::Alive(step.graphic) ? step.graphic : nullptr;
        // This object's components are tried only if the step names no living target. A canvas
        // group wins over a graphic in both cases.
        if (!group && !graphic)
        {
            group = GetComponent<engine::CanvasGroup>();
            if (!group)
                graphic = GetComponent<engine::Graphic>();
        }
        if (!group && !graphic)
        {
            UnityEngineDebugExtension::LogError(
                "设置透明度动画要有Image组件或画布 " + engine::TextOf(gameObject()));
            return true;
        }
        if (group)
        {
            step.go = group->gameObjectPtr();
            append(Tweens::CanvasGroupAlpha(group.get(), step.startValue, 0),
                Tweens::CanvasGroupAlpha(group.get(), step.endValue, step.duration));
        }
        else
        {
            step.go = graphic->gameObjectPtr();
            append(Tweens::GraphicAlpha(graphic.get(), step.startValue, 0),
                Tweens::GraphicAlpha(graphic.get(), step.endValue, step.duration));
        }
        return true;
    }
    case AnimType::VolumeWeight:
        if (!engine::Alive(step.volume))
        {
            UnityEngineDebugExtension::LogWarning("volume is null");
            return false;
        }
        step.go = step.volume->gameObjectPtr();
        append(Tweens::VolumeWeight(step.volume.get(), step.startValue, 0),
            Tweens::VolumeWeight(step.volume.get(), step.endValue, step.duration));
        return true;
    case AnimType::Position:
    case AnimType::Rotation:
    case AnimType::Scale:
    case AnimType::Anchor:
    case AnimType::RectSize:
    case AnimType::Pivot:
        break;
    default:
        // Also reached by a number from the scene that matches no enumerator.
        return true; // builds nothing but the delay and the callbacks
    }
    engine::LayoutRect* rect = RectOf(step);
    if (!rect)
        return true; // no layout rectangle to drive: nothing to tween
    step.go = rect->gameObjectPtr();
    switch (step.animType)
    {
    case AnimType::Position:
    {
        // The base is read while building, not when the step begins. Two add-on steps with end x
        // 10 and 20, built at x = 100, therefore finish at 110 and then 120, not 130.
        Vector2 base = step.isAddOn ? rect->anchoredPosition() : Vector2{};
        append(Tweens::AnchoredPosition(rect, base + XY(step.startVector), 0),
            Tweens::AnchoredPosition(rect, base + XY(step.endVector), step.duration));
        break;
    }
    case AnimType::Rotation:
        append(Tweens::LocalRotation(rect, step.startVector, 0),
            Tweens::LocalRotation(rect, step.endVector, step.duration));
        break;
    case AnimType::Scale:
    {
        // With a scale of (1, 1, 1), an add-on step from (-1, -1, -1) to (0, 0, 0) grows from 0 to
        // full size. Without add-on the vectors are the scales themselves.
        Vector3 base = step.isAddOn ? rect->localScale() : Vector3{};
        append(Tweens::LocalScale(rect, base + step.startVector, 0),
            Tweens::LocalScale(rect, base + step.endVector, step.duration));
        break;
    }
    case AnimType::Anchor:
    {
        // Each tween keeps the object's local position where it was when the tween began.
        auto held = std::make_shared<Vector3>(rect->localPosition());
        // Weak, so that the tween callbacks do not keep the rectangle alive.
        std::weak_ptr<engine::LayoutRect> weak = step.rect;
        // Moving an anchor can shift the rectangle, so the position noted at the start is put back
        // after each update. The start and end tweens share `held`, and each refreshes it when it
        // begins.
        auto hold = [held, weak](Tween t) {
            return t.OnStart([held, weak] {
                         if (auto r = weak.lock())
                             *held = r->localPosition();
                     })
                .OnUpdate([held, weak] {
                    if (auto r = weak.lock())
                        r->set_localPosition(*held);
                });
        };
        if (step.anchorMin)
            append(hold(Tweens::AnchorMin(rect, XY(step.startVector), 0)),
                hold(Tweens::AnchorMin(rect, XY(step.endVector), step.duration)));
        else
            append(hold(Tweens::AnchorMax(rect, XY(step.startVector), 0)),
                hold(Tweens::AnchorMax(rect, XY(step.endVector), step.duration)));
        break;
    }
    case AnimType::RectSize:
        append(Tweens::SizeDelta(rect, XY(step.startVector), 0),
            Tweens::SizeDelta(rect, XY(step.endVector), step.duration));
        break;
    case AnimType::Pivot:
        append(Tweens::Pivot(rect, XY(step.startVector), 0),
            Tweens::Pivot(rect, XY(step.endVector), step.duration));
        break;
    default:
        break;
    }
    return true;
}

// Writes the step's start value directly, without a tween and whatever hasStartValue says. End
// value, duration and ease are not used, and step.go is not set here, so the callbacks act on the
// object the step already names.
void UIAnim::PlayRightNow(Step& step)
{
    switch (step.animType)
    {
    case AnimType::Alpha:
    {
        // What is found on this object is stored in the step, so later plays use it without
        // searching again.
        if (!engine::Alive(step.canvasGroup) && !engine::Alive(step.graphic))
        {
            step.canvasGroup = GetComponent<engine::CanvasGroup>();
            step.graphic = GetComponent<engine::Graphic>();
        }
        if (engine::Alive(step.canvasGroup))
            step.canvasGroup->alpha = step.startValue;
        else if (engine::Alive(step.graphic))
        {
            // Changes alpha alone; red, green and blue are written back as they were.
            auto c = step.graphic->color();
            c.a = step.startValue;
            step.graphic->set_color(c);
        }
        else
            UnityEngineDebugExtension::LogError(
                "设置透明度动画要有Image组件或画布 " + engine::TextOf(gameObject()));
        return;
    }
    case AnimType::VolumeWeight:
        if (engine::Alive(step.volume))
            step.volume->weight = step.startValue;
        return;
    default:
        break;
    }
    engine::LayoutRect* rect = RectOf(step);
    if (!rect)
        return;
    switch (step.animType)
    {
    case AnimType::Position:
    {
        Vector2 base = step.isAddOn ? rect->anchoredPosition() : Vector2{};
        rect->set_anchoredPosition(base + XY(step.startVector));
        break;
    }
    case AnimType::Rotation:
    {
        // An add-on start turns from the current angles: 30 degrees about z with a start vector of
        // 15 gives 45.
        Vector3 base = step.isAddOn ? rect->localEulerAngles() : Vector3{};
        Vector3 r = base + step.startVector;
        UnityEngineObjectExtention::SetLocalRotation(rect, r.x, r.y, r.z);
        break;
    }
    case AnimType::Scale:
    {
        Vector3 base = step.isAddOn ? rect->localScale() : Vector3{};
        Vector3 s = base + step.startVector;
        UnityEngineObjectExtention::SetLocalScale(rect, s.x, s.y, s.z);
        break;
    }
    case AnimType::Anchor:
        if (step.anchorMin)
            rect->set_anchorMin(XY(step.startVector));
        else
            rect->set_anchorMax(XY(step.startVector));
        break;
    case AnimType::RectSize:
        rect->set_sizeDelta(XY(step.startVector));
        break;
    case AnimType::Pivot:
        rect->set_pivot(XY(step.startVector));
        break;
    default:
        break;
    }
}

void UIAnim::PlaySequence(int idx) { GetSequence(idx); }

// The first sequence with this name plays, so a later duplicate can be reached by index only. An
// unknown name does nothing and logs nothing.
void UIAnim::PlaySequence(const std::string& name)
{
    for (size_t i = 0; i < sequences.size(); ++i)
        if (sequences[i] && sequences[i]->name == name)
        {
            GetSequence(int(i));
            return;
        }
}

// Starts the sequences side by side, each with its own handle. A null entry just gets an empty
// sequence.
void UIAnim::PlayAll()
{
    for (size_t i = 0; i < sequences.size(); ++i)
        GetSequence(int(i));
}

// An index that has not been played has no handle and is ignored.
void UIAnim::ForceCompleteSequenceByIndex(int idx)
{
    if (auto it = seqs.find(idx); it != seqs.end())
        it->second.Complete();
}

// Plays the automatic sequences for the first time and connects the buttons. playOnEnable is
// handled here as well, because OnEnable does nothing until `started` is set.
void UIAnim::Start()
{
    started = true;
    std::weak_ptr<UIAnim> self = std::static_pointer_cast<UIAnim>(shared_from_this());
    for (size_t i = 0; i < sequences.size(); ++i)
    {
        auto def = sequences[i];
        if (!def)
            continue;
        if (def->playOnAwake || def->playOnEnable)
            GetSequence(int(i));
        // The listener holds the index, not the definition, so a click plays whatever stands at
        // that position at that time. The weak self keeps the button from owning this component.
        if (engine::Alive(def->playOnButtonClick))
            def->playOnButtonClick->onClick->AddListener([self, i] {
                // A click after the component died does nothing.
                if (auto a = self.lock(); engine::Alive(a))
                    a->PlaySequence(int(i));
            });
    }
}

void UIAnim::OnEnable()
{
    // Before Start there is nothing to do: Start plays these sequences itself, and building them
    // here too would kill and restart them.
    if (!started)
        return;
    for (size_t i = 0; i < sequences.size(); ++i)
        if (sequences[i] && sequences[i]->playOnEnable)
            GetSequence(int(i));
}

void UIAnim::OnDisable()
{
    // Completing may run callbacks that build again: walk a copy.
    auto all = seqs;
    for (auto& [idx, seq] : all)
        seq.Complete();
}

} // namespace tessary

// ---- scene authoring

namespace tessary {

namespace {

using settings::Json;

// Anything but an object gives a step with default values, not null, so the step keeps its place
// in the list.
std::shared_ptr<UIAnim::Step> ReadStep(const Json& j, const engine::SceneRefResolver& resolve)
{
    auto st = std::make_shared<UIAnim::Step>();
    if (!j.is_object())
        return st;
    int type = 0;
    settings::Read(j, "animType", type);
    // The number is cast as it stands; one without an enumerator reaches the default cases of the
    // switches.
    st->animType = UIAnim::AnimType(type);
    if (j.contains("rect"))
        st->rect = engine::ResolveComponent<engine::LayoutRect>(resolve, j["rect"]);
    if (j.contains("graphic"))
        st->graphic = engine::ResolveComponent<engine::Graphic>(resolve, j["graphic"]);
    if (j.contains("canvasGroup"))
        st->canvasGroup = engine::ResolveComponent<engine::CanvasGroup>(resolve, j["canvasGroup"]);
    if (j.contains("volume"))
        st->volume = engine::ResolveComponent<engine::Volume>(resolve, j["volume"]);
    if (j.contains("go"))
        st->go = resolve(j["go"]);
    settings::Read(j, "hasStartValue", st->hasStartValue);
    settings::Read(j, "startValue", st->startValue);
    settings::Read(j, "endValue", st->endValue);
    settings::ReadVector3(j, "startVector", st->startVector);
    settings::ReadVector3(j, "endVector", st->endVector);
    settings::Read(j, "isAddOn", st->isAddOn);
    settings::Read(j, "firstFrame", st->firstFrame);
    settings::Read(j, "anchorMin", st->anchorMin);
    settings::Read(j, "delay", st->delay);
    settings::Read(j, "ease", st->ease);
    settings::Read(j, "duration", st->duration);
    settings::Read(j, "disableAfterPlay", st->disableAfterPlay);
    return st;
}

} // namespace

// Registers the type with a lenient reader: settings that are not an object, or "sequences" that
// is not an array, are passed over without an error.
void UIAnim::RegisterType()
{
    engine::ComponentType type;
    type.name = "UIAnim";
    type.create = [] { return std::make_shared<UIAnim>(); };
    type.settingKeys = {"sequences", "debugPlayIndex", "isDebugPlayingTween"};
    type.applySettings = [](engine::Component& c, const Json& s, const engine::SceneRefResolver& resolve) {
        auto& a = static_cast<UIAnim&>(c);
        if (!s.is_object())
            return;
        int preview = 0;
        settings::Read(s, "debugPlayIndex", preview);
        a.debugPlayIndex = SequenceIndex(preview);
        settings::Read(s, "isDebugPlayingTween", a.isDebugPlayingTween);
        auto it = s.find("sequences");
        if (it == s.end() || !it->is_array())
            return;
        for (auto& j : *it)
        {
            auto seq = std::make_shared<TweenSequence>();
            if (j.is_object())
            {
                settings::Read(j, "name", seq->name);
                settings::Read(j, "playOnAwake", seq->playOnAwake);
                settings::Read(j, "playOnEnable", seq->playOnEnable);
                if (j.contains("playOnButtonClick"))
                    seq->playOnButtonClick =
                        engine::ResolveComponent<engine::Button>(resolve, j["playOnButtonClick"]);
                settings::Read(j, "useTimeScale", seq->useTimeScale);
                settings::Read(j, "loop", seq->loop);
                settings::Read(j, "loops", seq->loops);
                settings::Read(j, "loopType", seq->loopType);
                if (auto steps = j.find("steps"); steps != j.end() && steps->is_array())
                    for (auto& sj : *steps)
                        seq->steps.push_back(ReadStep(sj, resolve));
            }
            // Added even when the entry was not an object, so that the indexes used by
            // PlaySequence and debugPlayIndex match the positions in the scene's array.
            a.sequences.push_back(std::move(seq));
        }
    };
    engine::ClassRegistry::Register(std::move(type));
}

} // namespace tessary
