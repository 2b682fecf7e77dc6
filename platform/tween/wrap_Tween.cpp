// Script face of the tween layer: Engine.Tweens (making tweens and sequences, killing by
// target, manual update), Engine.Tween (a handle; chainable setters), Engine.Ease and
// Engine.LoopType.
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "render/Material.h"
#include "render/Volume.h"
#include "lua/Lua.h"
#include "tween/Tween.h"
#include "ui/Canvas.h"
#include "ui/Graphic.h"
#include "ui/LayoutRect.h"

// Registers the script names once for the state `L`. The lambdas run later, when a script calls
// them; they adapt Lua arguments to the C++ signatures and leave the work to Tween and Tweens.
LUA_BINDINGS(Tween)
{
    using engine::Ease;
    using engine::LoopType;
    using engine::Tween;
    using engine::Tweens;

    // Each entry pairs a name with its value, so the order of the list carries no meaning. SetEase
    // looks up string arguments as Engine.Ease names, so a new ease needs an entry here to be
    // reachable by name.
    lua::Enum<Ease>(L, "Engine.Ease",
        {{"Default", Ease::Default}, {"Linear", Ease::Linear}, {"InSine", Ease::InSine},
            {"OutSine", Ease::OutSine}, {"InOutSine", Ease::InOutSine}, {"InQuad", Ease::InQuad},
            {"OutQuad", Ease::OutQuad}, {"InOutQuad", Ease::InOutQuad}, {"InCubic", Ease::InCubic},
            {"OutCubic", Ease::OutCubic}, {"InOutCubic", Ease::InOutCubic},
            {"InQuart", Ease::InQuart}, {"OutQuart", Ease::OutQuart},
            {"InOutQuart", Ease::InOutQuart}, {"InQuint", Ease::InQuint},
            {"OutQuint", Ease::OutQuint}, {"InOutQuint", Ease::InOutQuint},
            {"InExpo", Ease::InExpo}, {"OutExpo", Ease::OutExpo}, {"InOutExpo", Ease::InOutExpo},
            {"InCirc", Ease::InCirc}, {"OutCirc", Ease::OutCirc}, {"InOutCirc", Ease::InOutCirc},
            {"InElastic", Ease::InElastic}, {"OutElastic", Ease::OutElastic},
            {"InOutElastic", Ease::InOutElastic}, {"InBack", Ease::InBack},
            {"OutBack", Ease::OutBack}, {"InOutBack", Ease::InOutBack},
            {"InBounce", Ease::InBounce}, {"OutBounce", Ease::OutBounce},
            {"InOutBounce", Ease::InOutBounce}, {"Flash", Ease::Flash},
            {"InFlash", Ease::InFlash}, {"OutFlash", Ease::OutFlash},
            {"InOutFlash", Ease::InOutFlash}});
    // SetLoops accepts these names as strings, or the plain number.
    lua::Enum<LoopType>(L, "Engine.LoopType",
        {{"Restart", LoopType::Restart}, {"BackAndForth", LoopType::BackAndForth},
            {"Incremental", LoopType::Incremental}});

    // Setters hand back a copy of the handle, so calls chain.
    lua::Class<Tween>(L, "Engine.Tween")
        .Method("IsActive", &Tween::IsActive)
        .Method("IsSequence", &Tween::IsSequence)
        // By name (Engine.Ease names) or number; unknown numbers read as the default.
        .Method("SetEase",
            [](Tween& t, lua::Varargs a) {
                // The test is on the Lua type, so a string holding digits, such as "3", is still
                // looked up as a name and not read as a number.
                if (a.type(0) == LUA_TSTRING)
                    return Tween(t.SetEase(a.get<Ease>(0)));
                // Read as a double so that the range test can run before the conversion to int,
                // which is undefined in C++ for values int cannot hold.
                double n = a.get<double>(0);
                // Fractions are cut off, so 2.7 selects 2. Negative numbers, kEaseCount itself and
                // anything above it give 0, and so does NaN, because it fails both comparisons.
                return Tween(t.SetEase(n >= 0 && n < engine::kEaseCount ? int(n) : 0));
            })
        .Method("SetLoops",
            [](Tween& t, int loops, lua::Varargs a) {
                // The loop type is optional. A missing argument has type LUA_TNONE (-1) and nil
                // has LUA_TNIL (0), so the `> LUA_TNIL` test below leaves both at 0.
                int type = 0;
                if (a.size() > 0 && a.type(0) == LUA_TSTRING)
                    type = int(a.get<LoopType>(0));
                else if (a.size() > 0 && a.type(0) > LUA_TNIL)
                    type = a.get<int>(0);
                // A numeric type is handed on as given; unlike SetEase, no range test is made
                // here.
                return Tween(t.SetLoops(loops, type));
            })
        .Method("SetTimeScaleIndependent",
            [](Tween& t, bool on) { return Tween(t.SetTimeScaleIndependent(on)); },
            lua::Defaults(true))
        .Method("SetManualUpdate",
            [](Tween& t, bool on) { return Tween(t.SetManualUpdate(on)); }, lua::Defaults(true))
        .Method("SetTarget",
            [](Tween& t, std::shared_ptr<engine::Object> target) {
                // The target is the object by which Tweens.Kill and Tweens.Complete, bound below,
                // pick out tweens. Setting one lets a tween made from plain script callbacks be
                // reached that way.
                return Tween(t.SetTarget(target));
            })
        .Method("OnStart",
            [](Tween& t, std::function<void()> fn) { return Tween(t.OnStart(std::move(fn))); })
        .Method("OnUpdate",
            [](Tween& t, std::function<void()> fn) { return Tween(t.OnUpdate(std::move(fn))); })
        .Method("OnComplete",
            [](Tween& t, std::function<void()> fn) { return Tween(t.OnComplete(std::move(fn))); })
        .Method("Append", [](Tween& t, const Tween& other) { return Tween(t.Append(other)); })
        .Method("AppendInterval", [](Tween& t, float s) { return Tween(t.AppendInterval(s)); })
        .Method("AppendCallback",
            [](Tween& t, std::function<void()> fn) {
                // `fn` is the binding's own by-value copy, so it is moved on instead of being
                // copied again.
                return Tween(t.AppendCallback(std::move(fn)));
            })
        .Method("Kill", &Tween::Kill, lua::Defaults(false))
        .Method("Complete", &Tween::Complete);

    // Holds static functions only. The C++ overloads of To are told apart by their callback types,
    // which a Lua function does not carry, so each value type gets a script name of its own.
    lua::Class<Tweens>(L, "Engine.Tweens")
        .Static("To",
            [](std::function<float()> get, std::function<void(float)> set, float to, float d) {
                // The declared std::function types pick the float overload; the three bindings
                // after it do the same for their vector types.
                return Tweens::To(std::move(get), std::move(set), to, d);
            })
        .Static("ToVector2",
            [](std::function<engine::Vector2()> get, std::function<void(engine::Vector2)> set,
                engine::Vector2 to, float d) { return Tweens::To(std::move(get), std::move(set), to, d); })
        .Static("ToVector3",
            [](std::function<engine::Vector3()> get, std::function<void(engine::Vector3)> set,
                engine::Vector3 to, float d) { return Tweens::To(std::move(get), std::move(set), to, d); })
        .Static("ToVector4",
            [](std::function<engine::Vector4()> get, std::function<void(engine::Vector4)> set,
                engine::Vector4 to, float d) { return Tweens::To(std::move(get), std::move(set), to, d); })
        .Static("LocalPosition", &Tweens::LocalPosition)
        .Static("Position", &Tweens::Position)
        .Static("LocalRotation", &Tweens::LocalRotation)
        .Static("LocalScale", &Tweens::LocalScale)
        .Static("MaterialFloat",
            [](engine::Material* m, const std::string& name, float to, float d) {
                // The C++ function takes a string_view, while the binding receives a std::string.
                // The view only has to last for this call, because MaterialFloat turns the name
                // into a property id before it returns.
                return Tweens::MaterialFloat(m, name, to, d);
            })
        .Static("MaterialVector",
            [](engine::Material* m, const std::string& name, engine::Vector4 to, float d) {
                // Takes the name as a std::string for the same reason as MaterialFloat, with a
                // four-component end value.
                return Tweens::MaterialVector(m, name, to, d);
            })
        .Static("VolumeWeight", &Tweens::VolumeWeight)
        .Static("CanvasGroupAlpha", &Tweens::CanvasGroupAlpha)
        .Static("GraphicColor", &Tweens::GraphicColor)
        .Static("GraphicAlpha", &Tweens::GraphicAlpha)
        .Static("AnchoredPosition", &Tweens::AnchoredPosition)
        .Static("AnchoredPositionX", &Tweens::AnchoredPositionX)
        .Static("AnchorMin", &Tweens::AnchorMin)
        .Static("AnchorMax", &Tweens::AnchorMax)
        .Static("SizeDelta", &Tweens::SizeDelta)
        .Static("Pivot", &Tweens::Pivot)
        .Static("Sequence", &Tweens::Sequence)
        .Static("Kill", [](const engine::Object* target, bool complete) {
            // `complete` is false when the script leaves it out, matching the default of the
            // handle's own Kill.
            return Tweens::Kill(target, complete);
        }, lua::Defaults(false))
        .Static("Complete", [](const engine::Object* target) { return Tweens::Complete(target); })
        .Static("ManualUpdate", &Tweens::ManualUpdate)
        .StaticProperty("activeCount", &Tweens::ActiveCount);
}
