/*
 * Computes eased progress from linear progress. Evaluate is the way in: it settles NaN and both
 * ends itself, so Eval and the curve helpers below only have to deal with t strictly between 0 and
 * 1. Eval picks the curve by a switch and builds most in-out curves from two half-size pieces that
 * meet at 0.5. The code holds no state, so calls may come in any order.
 */
#include "tween/Ease.h"

#include <cmath>

namespace engine {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kBack = 1.70158;
constexpr double kBackInOut = kBack * 1.525;

// Four parabolas of equal steepness, each shifted to its own centre and lifted so that neighbours
// meet at 1. Since d * d equals n, the first reaches n / (d * d) = 1 at t = 1 / d, and the second
// starts there with n * (0.5 / d)^2 + 0.75 = 0.25 + 0.75 = 1.
double OutBounce(double t)
{
    constexpr double n = 7.5625, d = 2.75;
    if (t < 1 / d)
        return n * t * t;
    if (t < 2 / d)
    {
        t -= 1.5 / d;
        return n * t * t + 0.75;
    }
    if (t < 2.5 / d)
    {
        t -= 2.25 / d;
        return n * t * t + 0.9375;
    }
    t -= 2.625 / d;
    return n * t * t + 0.984375;
}

// Elastic with amplitude 1: the phase shift is period / 4.
double InElastic(double t, double period)
{
    // The ends are returned exactly because the formula misses them slightly: with period 0.3 it
    // gives about -0.0005 at t = 0.
    if (t <= 0 || t >= 1)
        return t <= 0 ? 0 : 1;
    double s = period / 4;
    return -(std::pow(2.0, 10 * (t - 1)) * std::sin((t - 1 - s) * 2 * kPi / period));
}

double OutElastic(double t, double period)
{
    if (t <= 0 || t >= 1)
        return t <= 0 ? 0 : 1;
    double s = period / 4;
    return std::pow(2.0, -10 * t) * std::sin((t - s) * 2 * kPi / period) + 1;
}

double InOutElastic(double t, double period)
{
    if (t <= 0 || t >= 1)
        return t <= 0 ? 0 : 1;
    double s = period / 4;
    // Moves t to the range -1 to 1, so 0.25 becomes -0.5. Both halves give 0.5 where they meet at
    // 0: the sine is -1 there, so the first yields 0.5 and the second -0.5 + 1.
    t = t * 2 - 1;
    if (t < 0)
        return -0.5 * std::pow(2.0, 10 * t) * std::sin((t - s) * 2 * kPi / period);
    return 0.5 * std::pow(2.0, -10 * t) * std::sin((t - s) * 2 * kPi / period) + 1;
}

// The triangle wave of the flash curves: 0 at even pass ends, 1 at odd ones.
double Wave(double t)
{
    // With 5 passes, t = 0.25 gives x = 1.25: pass 1, a quarter of the way through. The pass is
    // odd, so the wave is falling and the result is 0.75.
    double x = t * kFlashPasses;
    double pass = std::floor(x);
    double f = x - pass;
    if (pass >= kFlashPasses)
        return 1;
    return (int(pass) % 2 == 0) ? f : 1 - f;
}

double Power(double t, int n)
{
    double r = 1;
    for (int i = 0; i < n; ++i)
        r *= t;
    return r;
}

double InPow(double t, int n) { return Power(t, n); }
double OutPow(double t, int n) { return 1 - Power(1 - t, n); }
double InOutPow(double t, int n)
{
    // The factor 2^(n-1) makes the halves join: for n = 2 the first tends to 2 * 0.25 = 0.5 and
    // the second starts at 1 - 1 / 2 = 0.5.
    return t < 0.5 ? Power(2, n - 1) * Power(t, n) : 1 - Power(-2 * t + 2, n) / 2;
}

// Expects t inside 0 to 1: the circular curves take square roots that would turn into NaN outside
// that range. Results may still leave 0 to 1, as the back and elastic curves overshoot.
double Eval(Ease e, double t)
{
    switch (e)
    {
    case Ease::Default:
    case Ease::OutQuad:
        return OutPow(t, 2);
    case Ease::Linear:
        return t;
    case Ease::InSine:
        return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine:
        return std::sin(t * kPi / 2);
    case Ease::InOutSine:
        return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InQuad:
        return InPow(t, 2);
    case Ease::InOutQuad:
        return InOutPow(t, 2);
    case Ease::InCubic:
        return InPow(t, 3);
    case Ease::OutCubic:
        return OutPow(t, 3);
    case Ease::InOutCubic:
        return InOutPow(t, 3);
    case Ease::InQuart:
        return InPow(t, 4);
    case Ease::OutQuart:
        return OutPow(t, 4);
    case Ease::InOutQuart:
        return InOutPow(t, 4);
    case Ease::InQuint:
        return InPow(t, 5);
    case Ease::OutQuint:
        return OutPow(t, 5);
    case Ease::InOutQuint:
        return InOutPow(t, 5);
    case Ease::InExpo:
        return t <= 0 ? 0 : std::pow(2.0, 10 * t - 10);
    case Ease::OutExpo:
        return t >= 1 ? 1 : 1 - std::pow(2.0, -10 * t);
    case Ease::InOutExpo:
        if (t <= 0 || t >= 1)
            return t <= 0 ? 0 : 1;
        return t < 0.5 ? std::pow(2.0, 20 * t - 10) / 2 : (2 - std::pow(2.0, -20 * t + 10)) / 2;
    case Ease::InCirc:
        return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc:
        return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::InOutCirc:
        return t < 0.5 ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                       : (std::sqrt(1 - (-2 * t + 2) * (-2 * t + 2)) + 1) / 2;
    case Ease::InElastic:
        return InElastic(t, 0.3);
    case Ease::OutElastic:
        return OutElastic(t, 0.3);
    case Ease::InOutElastic:
        return InOutElastic(t, 0.45);
    case Ease::InBack:
        return t * t * ((kBack + 1) * t - kBack);
    case Ease::OutBack:
    {
        double u = t - 1;
        return u * u * ((kBack + 1) * u + kBack) + 1;
    }
    case Ease::InOutBack:
    {
        double u = t * 2;
        if (u < 1)
            return 0.5 * (u * u * ((kBackInOut + 1) * u - kBackInOut));
        u -= 2;
        return 0.5 * (u * u * ((kBackInOut + 1) * u + kBackInOut) + 2);
    }
    case Ease::InBounce:
        // An in-bounce is the out-bounce turned around in both time and value; the in-out form
        // below squeezes one of each into half the time and half the height.
        return 1 - OutBounce(1 - t);
    case Ease::OutBounce:
        return OutBounce(t);
    case Ease::InOutBounce:
        return t < 0.5 ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
    case Ease::Flash:
        return Wave(t);
    case Ease::InFlash:
        return Wave(t) * t;
    case Ease::OutFlash:
        // The gap between the wave and 1 is scaled by 1 - t. At t = 0.4 the wave is at 0, so the
        // result is 1 - 1 * 0.6 = 0.4: the trough has risen to t.
        return 1 - (1 - Wave(t)) * (1 - t);
    case Ease::InOutFlash:
        // Both halves give 0.5 at t = 0.5, where the wave is 0.5 and both scale factors are 1, so
        // there is no jump.
        return t < 0.5 ? Wave(t) * 2 * t : 1 - (1 - Wave(t)) * (2 - 2 * t);
    }
    // Reached only by a value outside the enumerators, which then eases like Default.
    return OutPow(t, 2);
}

} // namespace

Ease EaseFromNumber(int number)
{
    // The range check comes before the cast, so kEaseCount has to grow along with the enum or new
    // curves would read as Default.
    return number >= 0 && number < kEaseCount ? static_cast<Ease>(number) : Ease::Default;
}

float Evaluate(Ease ease, float t)
{
    if (!(t > 0))
        return 0; // also NaN
    if (t >= 1)
        return 1;
    return float(Eval(ease, t));
}

} // namespace engine
