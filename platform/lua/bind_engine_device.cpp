// Device stand-ins for the scripts: Engine.Device (gyroscope, gravity, vibration pulses),
// the display's current resolution beside Engine.Screen, and Engine.Debug's ray drawing.
#include <optional>

#include "engine/Device.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "lua/BindEngine.h"

// Registers each class on the Lua state L; a StaticProperty given a single accessor is bound with
// a getter and no setter. Engine.Screen and Engine.Debug are also opened by the EngineServices
// bindings with other members, so a name added here must be checked against both lists.
LUA_BINDINGS(EngineDevice)
{
    using namespace engine;
    lua::Class<Device>(L, "Engine.Device")
        .StaticProperty("gyroscopeSupported", &Device::gyroscopeSupported,
            &Device::SetGyroscopeSupported)
        .StaticProperty("gyroscopeEnabled", &Device::gyroscopeEnabled,
            &Device::set_gyroscopeEnabled)
        .StaticProperty("gravity", &Device::gravity, &Device::SetGravity)
        .Static("Vibrate", &Device::Vibrate)
        .StaticProperty("vibrations", [] { return Device::vibrations(); })
        .Static("ClearVibrations", &Device::ClearVibrations);

    // The rate is a fraction that scripts can read but not write field by field; a new rate goes
    // in through the last two arguments of SetCurrentResolution.
    lua::Class<RefreshRate>(L, "Engine.RefreshRate")
        .ReadOnlyField("numerator", &RefreshRate::numerator)
        .ReadOnlyField("denominator", &RefreshRate::denominator)
        .Property("value", &RefreshRate::value);
    lua::Class<Resolution>(L, "Engine.Resolution")
        .ReadOnlyField("width", &Resolution::width)
        .ReadOnlyField("height", &Resolution::height)
        .ReadOnlyField("refreshRateRatio", &Resolution::refreshRateRatio);
    // Engine.Screen.SetCurrentResolution(width, height[, numerator[, denominator]]).
    lua::Class<Screen>(L, "Engine.Screen")
        .StaticProperty("currentResolution", &Screen::currentResolution)
        .StaticProperty("fullScreen", &Screen::fullScreen, &Screen::set_fullScreen)
        .Static("SetCurrentResolution", [](int width, int height, std::optional<unsigned> num,
                                            std::optional<unsigned> den) {
            // A missing numerator counts as 60 and a missing denominator as 1, each on its own:
            // (1920, 1080) asks for 60/1, and (1920, 1080, 90) asks for 90/1.
            Screen::SetCurrentResolution({width, height, {num.value_or(60), den.value_or(1)}});
        });

    lua::Class<DebugRay>(L, "Engine.DebugRay")
        .ReadOnlyField("origin", &DebugRay::origin)
        .ReadOnlyField("direction", &DebugRay::direction)
        .ReadOnlyField("color", &DebugRay::color);
    lua::Class<Debug>(L, "Engine.Debug")
        .Static("DrawRay", [](Vector3 origin, Vector3 direction, std::optional<Color> color) {
            // Without a colour the ray is drawn with all four components at 1.
            Debug::DrawRay(origin, direction, color.value_or(Color{1, 1, 1, 1}));
        })
        .Static("DrawnRays", &Debug::DrawnRays);
}
