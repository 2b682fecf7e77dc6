// Script face of the gyroscope camera, Native.Gyroscope, also the scene component type
// "Gyroscope" with the settings "useViewPortCenter", "lookAt" ({"$ref": id}, the object whose
// transform is the point), "lookAtDistance", "angleRange", "sensitivity" and
// "debugRotationRateX".
#include <stdexcept>

#include "Framework/Device/Gyroscope.h"
#include "engine/ClassRegistry.h"
#include "lua/Lua.h"

namespace {

using tessary::Gyroscope;

// Copies the settings that are present onto the component; a key left out keeps the member's
// current value, which is the header's default on a new component.
void ReadSettings(Gyroscope& g, const nlohmann::ordered_json& s,
    const engine::SceneRefResolver& resolve)
{
    if (!s.is_object())
        return;
    // A key that is present must hold a number; anything else, null included, throws with the
    // key's name, and `out` is left unchanged.
    auto number = [&](const char* key, float& out) {
        if (auto it = s.find(key); it != s.end())
        {
            if (!it->is_number())
                throw std::invalid_argument(std::string("Gyroscope setting \"") + key +
                                            "\": a number is expected");
            out = it->get<float>();
        }
    };
    // Unlike the numbers, a value of the wrong type is skipped here without an error.
    if (auto it = s.find("useViewPortCenter"); it != s.end() && it->is_boolean())
        g.useViewPortCenter = it->get<bool>();
    number("lookAtDistance", g.lookAtDistance);
    number("angleRange", g.angleRange);
    number("sensitivity", g.sensitivity);
    number("debugRotationRateX", g.debugRotationRateX);
    // The resolver may be empty, and it may find no object; in both cases lookAt stays as it was
    // and the camera falls back to the point ahead of its start pose if that is null.
    if (auto it = s.find("lookAt"); it != s.end() && resolve)
        if (auto go = resolve(*it))
            g.lookAt = std::static_pointer_cast<engine::Transform>(
                go->transform()->shared_from_this());
}

// The initialiser runs the registration as a side effect during static initialisation; the
// constant itself is never read.
[[maybe_unused]] const bool kGyroscopeTypeRegistered = [] {
    engine::ComponentType type;
    type.name = "Gyroscope";
    type.create = [] { return std::make_shared<Gyroscope>(); };
    type.applySettings = [](engine::Component& c, const nlohmann::ordered_json& s,
                             const engine::SceneRefResolver& resolve) {
        // The cast relies on `create` above, which makes a Gyroscope for this type name.
        ReadSettings(static_cast<Gyroscope&>(c), s, resolve);
    };
    engine::ClassRegistry::Register(std::move(type));
    return true;
}();

} // namespace

LUA_BINDINGS(Gyroscope)
{
    // Fields are written directly, without the checks of ReadSettings. Update reads them each
    // frame, but the arc's ends stay as Start computed them.
    lua::Class<Gyroscope, engine::Component>(L, "Native.Gyroscope")
        .Field("useViewPortCenter", &Gyroscope::useViewPortCenter)
        .Field("lookAt", &Gyroscope::lookAt)
        .Field("lookAtDistance", &Gyroscope::lookAtDistance)
        .Field("angleRange", &Gyroscope::angleRange)
        .Field("sensitivity", &Gyroscope::sensitivity)
        .Field("debugRotationRateX", &Gyroscope::debugRotationRateX);
}
