#pragma once
// Time sources of the current engine (seconds). With the fixed clock, real time is the
// sum of the unscaled frame times, so tests stay deterministic.
namespace engine {

class Time
{
public:
    static float deltaTime();         // scaled frame time
    static float unscaledDeltaTime();
    static double time();             // scaled game time since start-up
    static double unscaledTime();
    static double realtimeSinceStartup();
    static double timeSinceLevelLoad(); // scaled, since the last scene load
    static float timeScale();
    static void set_timeScale(float s); // negative values raise std::invalid_argument
    static float fixedDeltaTime();
    static void set_fixedDeltaTime(float s);
    static int frameCount();
};

} // namespace engine
