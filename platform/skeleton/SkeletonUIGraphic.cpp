#include "skeleton/SkeletonUIGraphic.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/ClassRegistry.h"

namespace engine {

namespace {

using Json = nlohmann::ordered_json;

[[noreturn]] void Bad(const char* key, const char* expected)
{
    throw std::invalid_argument(std::string("SkeletonUIGraphic setting '") + key + "': " + expected);
}

float Channel(const Json& o, const char* name)
{
    auto it = o.find(name);
    if (it == o.end())
        return 1.0f;
    if (!it->is_number() || !std::isfinite(it->get<double>()))
        Bad("color", "finite numbers r, g, b, a are expected");
    return it->get<float>();
}

} // namespace

void SkeletonUIGraphic::RegisterType()
{
    ComponentType type;
    type.name = "SkeletonUIGraphic";
    type.create = [] { return std::make_shared<SkeletonUIGraphic>(); };
    type.settingKeys = {"color", "raycastTarget"};
    type.applySettings = [](Component& c, const Json& s, const SceneRefResolver&) {
        auto& g = static_cast<SkeletonUIGraphic&>(c);
        if (!s.is_object())
            return;
        if (auto it = s.find("color"); it != s.end())
        {
            if (!it->is_object())
                Bad("color", "an object {r, g, b, a} is expected");
            g.set_color({Channel(*it, "r"), Channel(*it, "g"), Channel(*it, "b"), Channel(*it, "a")});
        }
        if (auto it = s.find("raycastTarget"); it != s.end())
        {
            if (!it->is_boolean())
                Bad("raycastTarget", "a boolean is expected");
            g.raycastTarget = it->get<bool>();
        }
    };
    ClassRegistry::Register(std::move(type));
}

} // namespace engine
