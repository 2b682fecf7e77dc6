// The device stand-ins and the display's current mode, kept per engine.
#include "engine/Device.h"

#include <optional>
#include <stdexcept>

#include "engine/Engine.h"
#include "engine/Screen.h"
#include "engine/Time.h"

namespace engine {

namespace {

// Holds the simulated device values and the display mode behind the Device and Screen accessors.
// Each accessor reaches them through State(), which asks the current engine for its copy, so
// values set under one engine are not seen under another. An engine must exist first:
// Engine::Current() throws std::logic_error otherwise.
struct DeviceState
{
    bool gyroscopeSupported = false;
    bool gyroscopeEnabled = false;
    Vector3 gravity{0, -1, 0};
    std::vector<double> vibrations;
    std::optional<Resolution> currentResolution; // default: the screen size at 60 Hz
    bool fullScreen = true;
};

DeviceState& State() { return Engine::Current().LayerState<DeviceState>(); }

} // namespace

bool Device::gyroscopeSupported() { return State().gyroscopeSupported; }
void Device::SetGyroscopeSupported(bool on) { State().gyroscopeSupported = on; }
bool Device::gyroscopeEnabled() { return State().gyroscopeEnabled; }
void Device::set_gyroscopeEnabled(bool on) { State().gyroscopeEnabled = on; }
Vector3 Device::gravity() { return State().gravity; }
void Device::SetGravity(Vector3 g) { State().gravity = g; }

void Device::Vibrate() { State().vibrations.push_back(Time::realtimeSinceStartup()); }
// Returns the live list, not a copy: a later Vibrate() or ClearVibrations() changes it under the
// caller.
const std::vector<double>& Device::vibrations() { return State().vibrations; }
void Device::ClearVibrations() { State().vibrations.clear(); }

Resolution Screen::currentResolution()
{
    // The fallback is not stored, so the result follows width() and height() until a mode is set.
    return State().currentResolution.value_or(Resolution{width(), height(), {}});
}

void Screen::SetCurrentResolution(Resolution r)
{
    // Checked before the store, so a rejected mode leaves the previous one in place.
    if (r.refreshRateRatio.denominator == 0)
        throw std::invalid_argument("a refresh rate's denominator must not be 0");
    State().currentResolution = r;
}

bool Screen::fullScreen() { return State().fullScreen; }
void Screen::set_fullScreen(bool on) { State().fullScreen = on; }

} // namespace engine
