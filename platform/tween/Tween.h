#pragma once
// The tween layer: tweens of values between a getter and a setter (or of a target's property),
// sequences of tweens, pauses and callbacks, loops, eases and callbacks. One manager per engine
// updates every tween once per frame, right after LateUpdate (Engine::tweenPhase).
//
// Timing: a tween starts at the first update after it was made (never inside the update that
// made it): that update reads its start values from the getter, runs OnStart and advances it
// by the update's time: the scaled frame time, or the unscaled one when it is independent of
// the time scale. Manual-update tweens move only by Tweens::ManualUpdate. A tween appended to
// a sequence keeps its ease and loops and runs only inside the sequence, on its time.
//
// Loops: a count below 0 loops for ever, 0 and 1 play once. Restart jumps back to the start
// (a restarting sequence puts its tweens back, last first); back and forth plays every other
// pass backwards (a pass is a loop); incremental starts each loop where the last one ended (a
// sequence replays with each of its tweens moved by its own change). An update that covers
// several loops runs each of them; an endless timeline of length 0 runs one loop per update.
//
// Callbacks: OnStart once, OnUpdate after every write, OnComplete after the last loop; tweens
// inside sequences have theirs too. A sequence's own callbacks (AppendCallback) fire going
// forward only. An exception escaping a callback, a getter or a setter is logged and kills
// the top-level tween it belongs to; the other tweens go on.
//
// Kill() stops writing at once and runs no OnComplete. Complete() (and Kill(true)) starts
// the tween if needed, puts every element at its final state in timeline order (an endless
// tween counts as one loop), runs each callback not yet run, then OnComplete, and kills it.
// A tween being completed is not completed again; killing it while it completes stops it
// there. Both may be called from any callback, by handle or by target. Killing by target
// also stops tweens inside sequences (the sequence goes on). A tween whose target was
// destroyed dies at its next update without writing; tweens never keep their targets alive.
//
// Handles are generational: every operation on a dead tween does nothing and IsActive() is
// false. Held callbacks are released when the tween dies. No heap allocation happens per
// frame while tweens run, nor for making and killing a property tween once the pools are warm.
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "engine/Math.h"
#include "tween/Ease.h"

namespace engine {

class CanvasGroup;
class Graphic;
class LayoutRect;
class Material;
class Object;
class Transform;
class TweenManager;
class Volume;

enum class LoopType : uint8_t
{
    Restart = 0,
    BackAndForth = 1,
    Incremental = 2,
};

// A handle to a tween or a sequence. Copies refer to the same tween.
class Tween
{
public:
    Tween() = default;

    bool IsActive() const;
    bool IsSequence() const;

    Tween& SetEase(Ease ease);
    Tween& SetEase(int number) { return SetEase(EaseFromNumber(number)); }
    // Loop types other than 0, 1 and 2 restart.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& SetLoops(int loops, int typeNumber);
    Tween& SetTimeScaleIndependent(bool independent = true);
    Tween& SetManualUpdate(bool manual = true);
    // The object that Tweens::Kill(target) finds the tween by; a destroyed target kills it.
    Tween& SetTarget(const std::shared_ptr<Object>& target);

    Tween& OnStart(std::function<void()> fn);
    Tween& OnUpdate(std::function<void()> fn);
    Tween& OnComplete(std::function<void()> fn);

    // Sequences only, before they start. A negative or NaN interval counts as 0. Appending a
    // tween that has started, is in a sequence already, is dead or is itself a sequence
    // throws std::logic_error; so does appending to a sequence that has started.
    Tween& Append(const Tween& tween);
    Tween& AppendInterval(float seconds);
    Tween& AppendCallback(std::function<void()> fn);

    void Kill(bool complete = false);
    void Complete();

    friend bool operator==(const Tween&, const Tween&) = default;

private:
    friend class TweenManager;
    uint32_t m_manager = 0;
    uint32_t m_index = 0;
    uint32_t m_generation = 0;
};

// How a property tween reads and writes its target: `dims` floats (1 to 4). With `rotation`
// the four floats are a quaternion (x, y, z, w) and the tween turns the shortest way.
struct TweenProperty
{
    int dims = 1;
    bool rotation = false;
    void (*get)(Object& target, int key, float out[4]) = nullptr;
    void (*set)(Object& target, int key, const float in[4]) = nullptr;
};

class Tweens
{
public:
    // Tweens between a getter and a setter, to `to` over `duration` seconds (negative or NaN
    // durations count as 0). Empty getters or setters throw std::invalid_argument.
    static Tween To(std::function<float()> get, std::function<void(float)> set, float to,
        float duration);
    static Tween To(std::function<Vector2()> get, std::function<void(Vector2)> set, Vector2 to,
        float duration);
    static Tween To(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 to,
        float duration);
    static Tween To(std::function<Vector4()> get, std::function<void(Vector4)> set, Vector4 to,
        float duration);

    // Shorthands: tweens of one property of an object, which becomes their target. A null or
    // destroyed object throws std::invalid_argument.
    static Tween LocalPosition(Transform* t, Vector3 to, float duration);
    static Tween Position(Transform* t, Vector3 to, float duration); // world position
    // To Euler angles in degrees, the shortest way (z from 0 to 350 turns by -10).
    static Tween LocalRotation(Transform* t, Vector3 eulerDegrees, float duration);
    static Tween LocalScale(Transform* t, Vector3 to, float duration);
    static Tween MaterialFloat(Material* m, std::string_view property, float to, float duration);
    static Tween MaterialVector(Material* m, std::string_view property, Vector4 to, float duration);
    static Tween VolumeWeight(Volume* v, float to, float duration);
    static Tween CanvasGroupAlpha(CanvasGroup* g, float to, float duration);
    static Tween GraphicColor(Graphic* g, Color to, float duration);
    static Tween GraphicAlpha(Graphic* g, float to, float duration); // fades: colour kept
    static Tween AnchoredPosition(LayoutRect* r, Vector2 to, float duration);
    static Tween AnchoredPositionX(LayoutRect* r, float to, float duration);
    static Tween AnchorMin(LayoutRect* r, Vector2 to, float duration);
    static Tween AnchorMax(LayoutRect* r, Vector2 to, float duration);
    static Tween SizeDelta(LayoutRect* r, Vector2 to, float duration);
    static Tween Pivot(LayoutRect* r, Vector2 to, float duration);

    // A tween of a property of `target` (which becomes its target); `key` is handed to the
    // property's functions. A null or destroyed target throws std::invalid_argument.
    static Tween Property(const std::shared_ptr<Object>& target, const TweenProperty& property,
        int key, const float to[4], float duration);

    static Tween Sequence();

    // Kills (or completes) every tween whose target is `target`, also inside sequences.
    // Returns how many were found.
    static int Kill(const Object* target, bool complete = false);
    static int Complete(const Object* target) { return Kill(target, true); }

    // Advances the manual-update tweens; times must be finite and not negative.
    static void ManualUpdate(float deltaTime, float unscaledDeltaTime);

    // Live top-level tweens and sequences (not the ones inside sequences).
    static int ActiveCount();
};

} // namespace engine
