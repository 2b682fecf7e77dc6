/*
 * Forwards the calls made on tween handles, and the static functions that make tweens, to the
 * TweenManager. A handle is three numbers (manager serial, node index, generation), so each
 * operation looks its manager up again and does nothing when that manager is gone. Making a tween
 * goes through the current engine's manager instead: it takes a node, gives it accessors, an end
 * value and a duration, and returns the handle. Vector getters and setters are wrapped to work on
 * float arrays, so the manager needs no code per vector type.
 */
#include "tween/Tween.h"

#include <cmath>
#include <stdexcept>

#include "engine/Object.h"
#include "tween/TweenManager.h"

namespace engine {

namespace {

// Runs f at once, and only if the handle's manager still lives; that is why the callers may
// capture by reference. Whether the tween itself is alive is left to the manager's methods.
template <class F>
void With(const Tween& t, F&& f)
{
    if (TweenManager* m = TweenManager::Of(t))
        f(*m);
}

} // namespace

bool Tween::IsActive() const
{
    TweenManager* m = TweenManager::Of(*this);
    return m && m->IsActive(*this);
}

bool Tween::IsSequence() const
{
    TweenManager* m = TweenManager::Of(*this);
    return m && m->IsSequence(*this);
}

Tween& Tween::SetEase(Ease ease)
{
    With(*this, [&](TweenManager& m) { m.SetEase(*this, ease); });
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type)
{
    With(*this, [&](TweenManager& m) { m.SetLoops(*this, loops, type); });
    return *this;
}

Tween& Tween::SetLoops(int loops, int typeNumber)
{
    // The number is checked before the cast, and the typed second argument selects the LoopType
    // overload, so this does not call itself.
    return SetLoops(loops, typeNumber >= 0 && typeNumber <= 2 ? static_cast<LoopType>(typeNumber)
                                                               : LoopType::Restart);
}

Tween& Tween::SetTimeScaleIndependent(bool independent)
{
    With(*this, [&](TweenManager& m) { m.SetIndependent(*this, independent); });
    return *this;
}

Tween& Tween::SetManualUpdate(bool manual)
{
    With(*this, [&](TweenManager& m) { m.SetManual(*this, manual); });
    return *this;
}

Tween& Tween::SetTarget(const std::shared_ptr<Object>& target)
{
    With(*this, [&](TweenManager& m) { m.SetTarget(*this, target); });
    return *this;
}

Tween& Tween::OnStart(std::function<void()> fn)
{
    // The numbers 0, 1 and 2 pick the start, update and complete slot in
    // TweenManager::SetCallback. Setting a slot again replaces its callback.
    With(*this, [&](TweenManager& m) { m.SetCallback(*this, 0, std::move(fn)); });
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> fn)
{
    With(*this, [&](TweenManager& m) { m.SetCallback(*this, 1, std::move(fn)); });
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> fn)
{
    With(*this, [&](TweenManager& m) { m.SetCallback(*this, 2, std::move(fn)); });
    return *this;
}

Tween& Tween::Append(const Tween& tween)
{
    With(*this, [&](TweenManager& m) {
        // A dead sequence is ignored before the argument is looked at, so appending to it does not
        // throw, even with a dead tween.
        if (!m.IsActive(*this))
            return;
        // Indexes mean something only within one manager. A default handle (serial 0) and a tween
        // of another engine both fail here; the manager checks the rest.
        if (TweenManager::Of(tween) != &m)
            throw std::logic_error("Append: the tween is dead");
        m.Append(*this, tween);
    });
    return *this;
}

Tween& Tween::AppendInterval(float seconds)
{
    With(*this, [&](TweenManager& m) { m.AppendInterval(*this, seconds); });
    return *this;
}

Tween& Tween::AppendCallback(std::function<void()> fn)
{
    With(*this, [&](TweenManager& m) { m.AppendCallback(*this, std::move(fn)); });
    return *this;
}

void Tween::Kill(bool complete)
{
    With(*this, [&](TweenManager& m) { m.Kill(*this, complete); });
}

void Tween::Complete() { Kill(true); }

// ---- Tweens

namespace {

// Called before a node is taken from the pool, so a refused call leaves no half-made tween behind.
void Need(bool ok, const char* what)
{
    if (!ok)
        throw std::invalid_argument(what);
}

} // namespace

Tween Tweens::To(
    std::function<float()> get, std::function<void(float)> set, float to, float duration)
{
    Need(get && set, "Tweens.To: a getter and a setter are needed");
    auto& m = TweenManager::Current();
    // The node enters the manager's active list here, before it has accessors. They must be set
    // before anything can run an update.
    Tween t = m.MakeTweener(1);
    m.SetFloatAccessors(t, std::move(get), std::move(set), to, duration);
    return t;
}

Tween Tweens::To(
    std::function<Vector2()> get, std::function<void(Vector2)> set, Vector2 to, float duration)
{
    Need(get && set, "Tweens.To: a getter and a setter are needed");
    auto& m = TweenManager::Current();
    Tween t = m.MakeTweener(2);
    // The manager copies four floats whatever the dimension, so the array is always full size and
    // the spare places are 0.
    const float end[4] = {to.x, to.y, 0, 0};
    m.SetAccessors(
        t,
        [g = std::move(get)](float* out) {
            Vector2 v = g();
            out[0] = v.x;
            out[1] = v.y;
        },
        [s = std::move(set)](const float* in) { s({in[0], in[1]}); }, end, duration);
    return t;
}

Tween Tweens::To(
    std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 to, float duration)
{
    Need(get && set, "Tweens.To: a getter and a setter are needed");
    auto& m = TweenManager::Current();
    Tween t = m.MakeTweener(3);
    const float end[4] = {to.x, to.y, to.z, 0};
    m.SetAccessors(
        t,
        [g = std::move(get)](float* out) {
            Vector3 v = g();
            out[0] = v.x;
            out[1] = v.y;
            out[2] = v.z;
        },
        [s = std::move(set)](const float* in) { s({in[0], in[1], in[2]}); }, end, duration);
    return t;
}

Tween Tweens::To(
    std::function<Vector4()> get, std::function<void(Vector4)> set, Vector4 to, float duration)
{
    Need(get && set, "Tweens.To: a getter and a setter are needed");
    auto& m = TweenManager::Current();
    Tween t = m.MakeTweener(4);
    const float end[4] = {to.x, to.y, to.z, to.w};
    m.SetAccessors(
        t,
        [g = std::move(get)](float* out) {
            Vector4 v = g();
            out[0] = v.x;
            out[1] = v.y;
            out[2] = v.z;
            out[3] = v.w;
        },
        [s = std::move(set)](const float* in) { s({in[0], in[1], in[2], in[3]}); }, end, duration);
    return t;
}

Tween Tweens::Property(const std::shared_ptr<Object>& target, const TweenProperty& property,
    int key, const float to[4], float duration)
{
    // The check precedes MakeTweener for the same reason as in To: nothing has to be undone when
    // it throws.
    Need(Alive(target), "a tween needs a live target");
    auto& m = TweenManager::Current();
    Tween t = m.MakeTweener(property.dims);
    // The manager keeps the address of `property` rather than a copy, so the object must outlive
    // the tween; a temporary will not do. The four floats at `to` are copied.
    m.SetProperty(t, target, property, key, to, duration);
    return t;
}

Tween Tweens::Sequence() { return TweenManager::Current().MakeSequence(); }

// The pointer serves only as a lookup key, and null finds nothing and returns 0. With `complete`,
// tweens already being completed are passed over and not counted.
int Tweens::Kill(const Object* target, bool complete)
{
    return TweenManager::Current().KillTarget(target, complete);
}

void Tweens::ManualUpdate(float deltaTime, float unscaledDeltaTime)
{
    if (!std::isfinite(deltaTime) || !std::isfinite(unscaledDeltaTime) || deltaTime < 0 ||
        unscaledDeltaTime < 0)
        throw std::invalid_argument("Tweens.ManualUpdate: times must be finite and not negative");
    // `true` selects the manual tweens; the engine's own phase passes false, so each tween is
    // moved by one of the two and not by both.
    TweenManager::Current().Update(true, deltaTime, unscaledDeltaTime);
}

int Tweens::ActiveCount() { return TweenManager::Current().ActiveCount(); }

} // namespace engine
