// Script face of the homing controller, Native.HomingParticleSystem and
// Native.ParticleOriginPos; also the scene component type "HomingParticleSystem" with the
// settings "Target" ({"$ref": id}, the object whose transform is the target), "Force",
// "OverrideVelocity", "closeThreshold" and "inverse".
#include "Rendering/Particles/HomingParticleSystem.h"
#include "Rendering/Particles/SceneSettings.h"
#include "engine/ClassRegistry.h"
#include "lua/Lua.h"

namespace {

using tessary::HomingParticleSystem;
using tessary::ParticleOriginPos;

[[maybe_unused]] const bool kHomingTypeRegistered = [] {
    engine::ComponentType type;
    type.name = "HomingParticleSystem";
    type.create = [] { return std::make_shared<HomingParticleSystem>(); };
    type.settingKeys = {"Target", "Force", "OverrideVelocity", "closeThreshold", "inverse"};
    type.applySettings = [](engine::Component& c, const nlohmann::ordered_json& s,
                             const engine::SceneRefResolver& resolve) {
        auto& h = static_cast<HomingParticleSystem&>(c);
        if (!s.is_object())
            return;
        namespace ps = tessary::particle_settings;
        ps::Read("HomingParticleSystem", s, "Force", h.Force);
        ps::Read("HomingParticleSystem", s, "OverrideVelocity", h.OverrideVelocity);
        ps::Read("HomingParticleSystem", s, "closeThreshold", h.closeThreshold);
        ps::Read("HomingParticleSystem", s, "inverse", h.inverse);
        if (auto it = s.find("Target"); it != s.end() && resolve)
            if (auto go = resolve(*it))
                h.Target = std::static_pointer_cast<engine::Transform>(
                    go->transform()->shared_from_this());
    };
    engine::ClassRegistry::Register(std::move(type));
    return true;
}();

} // namespace

LUA_BINDINGS(HomingParticleSystem)
{
    lua::Class<ParticleOriginPos>(L, "Native.ParticleOriginPos")
        .Constructor<>()
        .Field("pos", &ParticleOriginPos::pos)
        .Field("lifeTime", &ParticleOriginPos::lifeTime);

    lua::Class<HomingParticleSystem, engine::Component>(L, "Native.HomingParticleSystem")
        .Field("Target", &HomingParticleSystem::Target)
        .Field("Force", &HomingParticleSystem::Force)
        .Field("OverrideVelocity", &HomingParticleSystem::OverrideVelocity)
        .Field("closeThreshold", &HomingParticleSystem::closeThreshold)
        .Field("inverse", &HomingParticleSystem::inverse)
        // nil clears the target.
        .Method("SetTarget", &HomingParticleSystem::SetTarget)
        .Method("SetForce", &HomingParticleSystem::SetForce)
        .Method("SetOverrideVelocity", &HomingParticleSystem::SetOverrideVelocity);
}
