#pragma once
#include "engine/Math.h"

namespace engine {

// A display refresh rate as a ratio (59.94 Hz is 60000/1001).
struct RefreshRate
{
    unsigned numerator = 60;
    unsigned denominator = 1;
    friend bool operator==(const RefreshRate&, const RefreshRate&) = default;
    double value() const { return denominator ? double(numerator) / double(denominator) : 0.0; }
};

// The display's current mode (not the window's size).
struct Resolution
{
    int width = 0;
    int height = 0;
    RefreshRate refreshRateRatio;
    friend bool operator==(const Resolution&, const Resolution&) = default;
};

// The device screen; tests and the player set it.
class Screen
{
public:
    static int width();
    static int height();
    static Rect safeArea(); // default: the full screen
    static int refreshRate(); // Hz, default 60
    static float dpi();
    static void SetSize(int width, int height);
    static void SetSafeArea(Rect r);
    static void SetRefreshRate(int hz);
    // Default: the screen's size at 60/1 Hz. A zero denominator throws std::invalid_argument.
    static Resolution currentResolution();
    static void SetCurrentResolution(Resolution r);
    // Whether the application runs full screen (default) or in a window of width x height.
    static bool fullScreen();
    static void set_fullScreen(bool on);
};

} // namespace engine
