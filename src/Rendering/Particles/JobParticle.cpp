#include "Rendering/Particles/JobParticle.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Time.h"

namespace tessary {

void JobParticle::UpdateParticlesJob::Execute(const engine::ParticleJobData& data, int begin, int end) const
{
    float* age = data.agePercent.data();
    const float* inv = data.inverseStartLifetimes.data();
    const engine::Vector3* pos = data.positions.data();
    bool* started = startedIndexes.data();
    if (end > begin)
    {
        // Index checks once per batch: the loop below runs on raw storage.
        (void)data.agePercent[end - 1];
        (void)startedIndexes[end - 1];
    }
    if (!canStart)
    {
        std::fill(age + begin, age + end, 0.0f);
        return;
    }
    const int a = int(axis);
    const bool tested = a >= 0 && a <= 2;
    for (int i = begin; i < end; ++i)
    {
        bool passes = false;
        if (tested)
        {
            const float c = a == 0 ? pos[i].x : a == 1 ? pos[i].y : pos[i].z;
            passes = greater ? c > testOffset : c <= testOffset;
        }
        if (passes || started[i])
        {
            age[i] += inv[i];
            started[i] = true;
        }
        else
        {
            age[i] = 0.0f;
        }
    }
}

JobParticle::JobParticle()
{
    SetFrameHandlers(kUpdateHandler);
}

JobParticle::JobParticle(const JobParticle& o)
    : Component(o), axisOffset(o.axisOffset), axis(o.axis), speed(o.speed), greater(o.greater),
      debug(o.debug), axisOffsetDebug(o.axisOffsetDebug)
{
    SetFrameHandlers(kUpdateHandler);
}

JobParticle::~JobParticle()
{
    _startedIndexes.Dispose();
}

std::shared_ptr<engine::Component> JobParticle::Clone() const
{
    return std::shared_ptr<JobParticle>(new JobParticle(*this));
}

void JobParticle::Awake()
{
    _ps = GetComponent<engine::ParticleSystem>();
    if (!_ps)
    {
        engine::Debug::LogError("JobParticle: no ParticleSystem on its object");
        return;
    }
    _startDelay = _ps->startDelay;
    _ps->stopAction = engine::ParticleSystemStopAction::Callback;
    _startedIndexes = engine::NativeArray<bool>::Allocate(_ps->maxParticles);
    _job.axis = axis;
    _job.greater = greater;
}

void JobParticle::Start()
{
    _job.canStart = true;
}

void JobParticle::Update()
{
    if (!engine::Alive(_ps) || !_ps->isPlaying())
        return;
    const float dt = engine::Time::deltaTime();
    float offset;
    if (_timer < _startDelay)
    {
        _timer += dt;
        offset = debug ? axisOffsetDebug : axisOffset.Evaluate(0.0f);
    }
    else
    {
        _timer += dt * speed;
        offset = debug ? axisOffsetDebug : axisOffset.Evaluate(_timer - _startDelay);
    }
    _job.testOffset = transform()->position().y + offset;
    _job.axis = axis;
    _job.greater = greater;
}

void JobParticle::ResetSweep()
{
    _timer = 0;
    _startedIndexes.Clear();
}

void JobParticle::OnDisable()
{
    ResetSweep();
}

void JobParticle::OnDestroy()
{
    _startedIndexes.Dispose();
}

void JobParticle::Play()
{
    if (!engine::Alive(_ps))
        return;
    _ps->Stop();
    _ps->Play();
}

bool JobParticle::CallMethod(const std::string& method, const std::string&)
{
    if (method == "Play")
    {
        Play();
        return true;
    }
    if (method == "OnParticleSystemStopped")
    {
        ResetSweep();
        return true;
    }
    return false;
}

void JobParticle::OnBuiltInUpdateJobScheduled(engine::ParticleSystem& ps)
{
    if (&ps != _ps.get())
        return;
    // The flags follow the maximum particle count; no job of this system runs now.
    if (_startedIndexes.Length() < ps.capacity())
        _startedIndexes.Resize(ps.capacity());
    _job.startedIndexes = _startedIndexes;
    ps.ScheduleJob(_job);
}

} // namespace tessary
