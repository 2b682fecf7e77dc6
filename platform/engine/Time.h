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
    // Limits that keep one frame finite; values outside raise std::invalid_argument.
    static constexpr float kMaxTimeScale = 100.0f;
    static constexpr float kMinFixedDeltaTime = 0.0001f;
    static constexpr float kMaxMaximumDeltaTime = 10.0f;

    static float timeScale();
    static void set_timeScale(float s); // 0 to kMaxTimeScale
    static float fixedDeltaTime();
    static void set_fixedDeltaTime(float s); // kMinFixedDeltaTime or more
    // The most game time one frame advances, however long the frame took; fixed steps run
    // for at most that much time per frame.
    static float maximumDeltaTime();
    static void set_maximumDeltaTime(float s); // above 0, at most kMaxMaximumDeltaTime
    static int frameCount();
};

} // namespace engine
