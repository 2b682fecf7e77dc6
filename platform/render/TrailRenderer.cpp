/*
 * Registers the trail component with the class registry, giving it a factory and a reader for its
 * one scene setting.
 */
#include "render/TrailRenderer.h"

#include <cmath>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/ClassRegistry.h"

namespace engine {

void TrailRenderer::RegisterType()
{
    ComponentType type;
    type.name = "TrailRenderer";
    type.create = [] { return std::make_shared<TrailRenderer>(); };
    type.settingKeys = {"widthMultiplier"};
    type.applySettings = [](Component& c, const nlohmann::ordered_json& s, const SceneRefResolver&) {
        auto& trail = static_cast<TrailRenderer&>(c);
        // Settings that are no object, or lack the key, leave the multiplier as it was.
        if (!s.is_object())
            return;
        if (auto it = s.find("widthMultiplier"); it != s.end())
        {
            // Checked before the assignment, so a rejected value throws with the old multiplier
            // still in place.
            if (!it->is_number() || !std::isfinite(it->get<double>()))
                throw std::invalid_argument(
                    "TrailRenderer setting 'widthMultiplier': a finite number is expected");
            trail.widthMultiplier = it->get<float>();
        }
    };
    ClassRegistry::Register(std::move(type));
}

} // namespace engine
