#include "Rendering/Particles/JobParticleGather.h"

#include <cmath>

#include "engine/Log.h"

namespace tessary {

using engine::Vector3;

void JobParticleGather::UpdateParticlesJob::Execute(
    const engine::ParticleJobData& data, int begin, int end) const
{
    Vector3* pos = data.positions.data();
    Vector3* vel = data.velocities.data();
    Vector3* target = targetPos.data();
    if (end > begin)
    {
        // Index checks once per batch: the loops below run on raw storage.
        (void)data.positions[end - 1];
        (void)targetPos[end - 1];
    }
    if (!started)
    {
        for (int i = begin; i < end; ++i)
        {
            const Vector3 t = pos[i];
            target[i] = t;
            pos[i].y = pos[i].y + t.y + vel[i].y;
            pos[i].z = pos[i].z + t.z + vel[i].z;
        }
        return;
    }
    for (int i = begin; i < end; ++i)
    {
        const Vector3 t = target[i];
        const Vector3 diff = t - pos[i];
        const float sqr = diff.sqrMagnitude();
        if (t.x < thresholdY && sqr > 0.001f)
        {
            const float d = std::sqrt(sqr);
            if (d <= speed)
                pos[i] = t;
            else if (d > 1e-5f)
                pos[i] = pos[i] + Vector3{diff.x / d, diff.y / d, diff.z / d} * speed;
        }
        else
        {
            vel[i] = Vector3{};
        }
    }
}

JobParticleGather::JobParticleGather()
{
    SetFrameHandlers(0);
}

JobParticleGather::JobParticleGather(const JobParticleGather& o)
    : Component(o), debugY(o.debugY), speed(o.speed)
{
    SetFrameHandlers(0);
}

JobParticleGather::~JobParticleGather()
{
    _targetPos.Dispose();
}

std::shared_ptr<engine::Component> JobParticleGather::Clone() const
{
    return std::shared_ptr<JobParticleGather>(new JobParticleGather(*this));
}

void JobParticleGather::Awake()
{
    _ps = GetComponent<engine::ParticleSystem>();
    if (!_ps)
    {
        engine::Debug::LogError("JobParticleGather: no ParticleSystem on its object");
        return;
    }
    _targetPos = engine::NativeArray<Vector3>::Allocate(_ps->maxParticles);
}

void JobParticleGather::OnDestroy()
{
    _targetPos.Dispose();
}

void JobParticleGather::OnBuiltInUpdateJobScheduled(engine::ParticleSystem& ps)
{
    if (&ps != _ps.get())
        return;
    // The records follow the maximum particle count; no job of this system runs now.
    if (_targetPos.Length() < ps.capacity())
        _targetPos.Resize(ps.capacity());
    _job.thresholdY = debugY;
    _job.speed = speed;
    _job.targetPos = _targetPos;
    ps.ScheduleJob(_job);
    _job.started = true;
}

} // namespace tessary
