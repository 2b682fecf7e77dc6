#pragma once
// Stand-ins for the device's sensors and motor. Tests, scripts and the player set them;
// components read them. State belongs to the current engine (a new engine starts with no
// gyroscope, the sensor off, gravity straight down and no pulses). Main thread only.
#include <vector>

#include "engine/Math.h"

namespace engine {

class Device
{
public:
    // Whether the device has a gyroscope (default false).
    static bool gyroscopeSupported();
    static void SetGyroscopeSupported(bool on);
    // The sensor switch that components turn on (default off).
    static bool gyroscopeEnabled();
    static void set_gyroscopeEnabled(bool on);
    // The gravity vector in the device's frame, in g (default (0, -1, 0)).
    static Vector3 gravity();
    static void SetGravity(Vector3 g);

    // The platform's standard short vibration: one pulse, recorded with the real time since
    // start-up at which it was asked for.
    static void Vibrate();
    static const std::vector<double>& vibrations();
    static void ClearVibrations();
};

} // namespace engine
