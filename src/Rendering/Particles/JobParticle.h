#pragma once
// Holds every particle of the particle system on its object at age 0 until a line moving
// along one axis passes it, so that particles come alive in a sweep. The per-particle work is
// a particle job scheduled after the system's built-in update.
//
// Every frame while the system plays: during the start delay the timer runs at the scaled
// frame time and the line's offset is the curve at 0; afterwards the timer runs at the scaled
// frame time * speed and the offset is the curve at timer - start delay (with `debug`, the
// offset is axisOffsetDebug throughout). The line sits at the object's world y + the offset,
// whatever the axis; the job tests the particle's x, y or z coordinate against it.
//
// The job, per particle: before the component's first frame (Start) the age is set to 0.
// Otherwise a particle passes when `greater` is on and its coordinate is above the line, or
// when it is off and the coordinate is at or below it (NaN never passes; an axis outside 0 to
// 2 tests nothing). A particle that passes or has started before gains its inverse start
// lifetime in age and is marked started; the others are set back to age 0.
//
// Disabling the component and the system's stop (its stop action is set to call back this
// component at Awake) set the timer to 0 and clear the started marks. "Play", by message or
// animation event (CallMethod), stops the system and plays it again. The started marks are
// a native array of one flag per slot, grown (zeroed) with the maximum particle count before
// a job uses it, and freed at destruction. Main thread, but for the job.
#include <memory>

#include "engine/GameObject.h"
#include "particles/AnimationCurve.h"
#include "particles/NativeArray.h"
#include "particles/ParticleSystem.h"

namespace tessary {

class JobParticle : public engine::Component, public engine::ParticleJobReceiver
{
public:
    enum class Axis : int
    {
        X = 0,
        Y = 1,
        Z = 2,
    };

    struct UpdateParticlesJob
    {
        engine::NativeArray<bool> startedIndexes;
        Axis axis = Axis::Y;
        bool greater = false;
        float testOffset = 0;
        bool canStart = false;

        void Execute(const engine::ParticleJobData& data, int begin, int end) const;
    };

    JobParticle();
    ~JobParticle() override;

    engine::AnimationCurve axisOffset;
    Axis axis = Axis::Y;
    float speed = 1;
    bool greater = false;
    bool debug = false;
    float axisOffsetDebug = 0;

    const UpdateParticlesJob& job() const { return _job; }
    float timer() const { return _timer; }
    const engine::NativeArray<bool>& startedIndexes() const { return _startedIndexes; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;
    bool CallMethod(const std::string& method, const std::string& text) override;
    void OnBuiltInUpdateJobScheduled(engine::ParticleSystem& ps) override;

    std::shared_ptr<Component> Clone() const override;

protected:
    JobParticle(const JobParticle& o);

private:
    void Play();
    void ResetSweep();

    std::shared_ptr<engine::ParticleSystem> _ps;
    UpdateParticlesJob _job;
    float _startDelay = 0;
    float _timer = 0;
    engine::NativeArray<bool> _startedIndexes;
};

} // namespace tessary
