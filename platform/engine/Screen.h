#pragma once
#include "engine/Math.h"

namespace engine {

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
};

} // namespace engine
