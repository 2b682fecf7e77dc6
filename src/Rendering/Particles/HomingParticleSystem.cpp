#include "Rendering/Particles/HomingParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/Instantiate.h"
#include "engine/Log.h"

namespace tessary {

using engine::Vector3;

HomingParticleSystem::HomingParticleSystem()
{
    SetFrameHandlers(kLateUpdateHandler);
}

HomingParticleSystem::HomingParticleSystem(const HomingParticleSystem& o)
    : Component(o), Target(o.Target), Force(o.Force), OverrideVelocity(o.OverrideVelocity),
      closeThreshold(o.closeThreshold), inverse(o.inverse)
{
    SetFrameHandlers(kLateUpdateHandler);
}

std::shared_ptr<engine::Component> HomingParticleSystem::Clone() const
{
    return std::shared_ptr<HomingParticleSystem>(new HomingParticleSystem(*this));
}

void HomingParticleSystem::RemapReferences(const engine::CopyMap& map)
{
    if (Target)
        Target = map(Target);
}

void HomingParticleSystem::Awake()
{
    _ps = GetComponent<engine::ParticleSystem>();
    if (!_ps)
    {
        engine::Debug::LogError("HomingParticleSystem: no ParticleSystem on its object");
        return;
    }
    if (inverse)
        _originPosList.resize(size_t(std::max(0, _ps->maxParticles)));
}

Vector3 HomingParticleSystem::TargetPosition(int i, Vector3& position, Vector3 targetWorld,
    engine::Transform* space)
{
    Vector3 t = targetWorld;
    if (inverse)
    {
        ParticleOriginPos& origin = _originPosList[size_t(i)];
        const float r = _ps->remainingLifetime(i);
        if (r > origin.lifeTime)
        {
            origin.pos = position;
            position = targetWorld;
        }
        t = origin.pos;
        origin.lifeTime = r;
    }
    if (space)
        t = space->InverseTransformPoint(t);
    return t;
}

void HomingParticleSystem::LateUpdate()
{
    if (!engine::Alive(Target) || !engine::Alive(_ps))
        return;
    const size_t slots = size_t(std::max(0, _ps->maxParticles));
    if (inverse && _originPosList.size() < std::max(slots, size_t(_ps->capacity())))
        _originPosList.resize(std::max(slots, size_t(_ps->capacity())));
    // No job runs outside the particle phase: the storage is the main thread's here.
    const engine::ParticleJobData data = _ps->jobData();
    Vector3* positions = data.positions.data();
    Vector3* velocities = data.velocities.data();
    const int n = data.count;
    const Vector3 targetWorld = Target->position();
    engine::Transform* space = _ps->simulationTransform();
    // In normal mode every particle has the same target.
    Vector3 unused;
    const Vector3 shared = inverse ? Vector3{} : TargetPosition(0, unused, targetWorld, space);
    for (int i = 0; i < n; ++i)
    {
        Vector3& position = positions[i];
        const Vector3 t = inverse ? TargetPosition(i, position, targetWorld, space) : shared;
        const Vector3 v = t - position;
        const float d = std::sqrt(v.sqrMagnitude());
        const Vector3 u = d > 1e-5f ? Vector3{v.x / d, v.y / d, v.z / d} : Vector3{};
        const Vector3 f = u * Force;
        if (d <= closeThreshold)
            OverrideVelocity = true;
        Vector3& velocity = velocities[i];
        if (!OverrideVelocity)
            velocity = velocity + f;
        else if (f.sqrMagnitude() > d * d)
            velocity = u * d;
        else
            velocity = f;
    }
}

} // namespace tessary
