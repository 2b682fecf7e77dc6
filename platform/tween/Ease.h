#pragma once
// Easing curves by the numbers scene data stores. Every curve maps 0 to 0 and 1 to 1.
//
//   0        the default: out-quadratic
//   1        linear
//   2..31    sine, quadratic, cubic, quartic, quintic, exponential, circular, elastic, back,
//            bounce; each as in, out, in-out (2 in-sine, 3 out-sine, 4 in-out-sine, ...)
//            back overshoots by 1.70158 (in-out: 1.70158 * 1.525); elastic has amplitude 1
//            and period 0.3 (0.45 for in-out)
//   32..35   flash curves: a triangle wave of kFlashPasses passes between 0 and 1 (odd, so it
//            ends at 1). Flash swings fully every pass; in-flash swings grow (the wave times
//            t); out-flash swings shrink (the troughs rise as t); in-out-flash grows to the
//            middle, then shrinks.
// Any other number reads as 0.
#include <cstdint>

namespace engine {

enum class Ease : uint8_t
{
    Default = 0,
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InElastic, OutElastic, InOutElastic,
    InBack, OutBack, InOutBack,
    InBounce, OutBounce, InOutBounce,
    Flash, InFlash, OutFlash, InOutFlash,
};

constexpr int kEaseCount = 36;
constexpr int kFlashPasses = 5;

// The ease for a stored number (unknown numbers give Default).
Ease EaseFromNumber(int number);
// The eased value of t in [0, 1]; t outside is clamped.
float Evaluate(Ease ease, float t);

} // namespace engine
