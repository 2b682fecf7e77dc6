#pragma once
// Pulls every live particle of the particle system on its object toward a target, once per
// frame after all updates (LateUpdate), on the main thread. Nothing happens without a live
// target or without a particle system.
//
// For each particle: t is the target position, v = t - p, d = |v|, u = v / d (zero when d is
// 1e-5 or less) and f = u * Force. A particle within closeThreshold switches OverrideVelocity
// on for the whole component, from that particle on, and it stays on until
// SetOverrideVelocity(false). Without it the velocity gains f (once per frame, not scaled by
// frame time); with it the velocity becomes f, or u * d when f is longer than d.
//
// The target position is the target's world position, brought into the system's simulation
// space (unchanged for world space, the local space of this object for local space, of the
// custom space's transform for custom space). In reverse mode (`inverse`) each slot keeps a
// ParticleOriginPos: a particle whose remaining lifetime is above the slot's recorded one is
// new there, so its position is recorded and it is put at the target's world position (as
// is, not converted); the target is then the slot's recorded position (converted as above),
// and the remaining lifetime is recorded. Records go by slot, so a particle moved into a
// freed slot may be taken for a new one.
//
// The particles are read, steered and written back in place in the system's storage (the
// same as reading them all, steering the copies and writing them all back, without the copy).
// The origin records follow the system's maximum particle count: made at Awake in reverse
// mode, or when reverse mode is first used, and grown (zeroed) before a frame's read when the
// maximum has grown since. Main thread only.
#include <memory>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "particles/ParticleSystem.h"

namespace tessary {

struct ParticleOriginPos
{
    engine::Vector3 pos;
    float lifeTime = 0;
};

class HomingParticleSystem : public engine::Component
{
public:
    HomingParticleSystem();

    std::shared_ptr<engine::Transform> Target;
    float Force = 0;
    bool OverrideVelocity = false;
    float closeThreshold = 0.1f;
    bool inverse = false;

    void SetTarget(std::shared_ptr<engine::Transform> target) { Target = std::move(target); }
    void SetForce(float force) { Force = force; }
    void SetOverrideVelocity(bool isOverride) { OverrideVelocity = isOverride; }

    void Awake() override;
    void LateUpdate() override;

    // For tests: the origin records' length and a slot's record.
    int originArrayLength() const { return int(_originPosList.size()); }
    ParticleOriginPos originAt(int slot) const { return _originPosList.at(size_t(slot)); }

    std::shared_ptr<Component> Clone() const override;
    void RemapReferences(const engine::CopyMap& map) override;

protected:
    HomingParticleSystem(const HomingParticleSystem& o);

private:
    engine::Vector3 TargetPosition(int i, engine::Vector3& position, engine::Vector3 targetWorld,
        engine::Transform* space);

    std::shared_ptr<engine::ParticleSystem> _ps;
    std::vector<ParticleOriginPos> _originPosList;
};

} // namespace tessary
