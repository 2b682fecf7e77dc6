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
    _particles.resize(size_t(std::max(0, _ps->maxParticles)));
    if (inverse)
        _originPosList.resize(_particles.size());
}

Vector3 HomingParticleSystem::TargetPosition(int i, Vector3 targetWorld)
{
    Vector3 t = targetWorld;
    if (inverse)
    {
        engine::Particle& p = _particles[size_t(i)];
        ParticleOriginPos& origin = _originPosList[size_t(i)];
        const float r = p.remainingLifetime;
        if (r > origin.lifeTime)
        {
            origin.pos = p.position;
            p.position = targetWorld;
        }
        t = origin.pos;
        origin.lifeTime = r;
    }
    if (engine::Transform* space = _ps->simulationTransform())
        t = space->InverseTransformPoint(t);
    return t;
}

void HomingParticleSystem::LateUpdate()
{
    if (!engine::Alive(Target) || !engine::Alive(_ps))
        return;
    const size_t slots = size_t(std::max(0, _ps->maxParticles));
    if (_particles.size() < slots)
        _particles.resize(slots);
    if (inverse && _originPosList.size() < _particles.size())
        _originPosList.resize(_particles.size());
    const int n = _ps->GetParticles(_particles.data(), int(_particles.size()));
    const Vector3 targetWorld = Target->position();
    for (int i = 0; i < n; ++i)
    {
        const Vector3 t = TargetPosition(i, targetWorld);
        engine::Particle& p = _particles[size_t(i)];
        const Vector3 v = t - p.position;
        const float d = std::sqrt(v.sqrMagnitude());
        const Vector3 u = d > 1e-5f ? Vector3{v.x / d, v.y / d, v.z / d} : Vector3{};
        const Vector3 f = u * Force;
        if (d <= closeThreshold)
            OverrideVelocity = true;
        if (!OverrideVelocity)
            p.velocity = p.velocity + f;
        else if (f.sqrMagnitude() > d * d)
            p.velocity = u * d;
        else
            p.velocity = f;
    }
    _ps->SetParticles(_particles.data(), n);
}

} // namespace tessary
