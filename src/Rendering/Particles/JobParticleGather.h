#pragma once
// Records where the particles of the particle system on its object are on its first job run
// and afterwards pulls them back there, as a particle job after the system's built-in update.
//
// Each particle phase the job gets thresholdY = debugY and speed = speed; the first job
// scheduled records (`started` is set after scheduling it), all later ones gather.
//   Recording: slot i's position is stored, and the particle is moved away from it: its y
//   becomes y + recorded y + velocity y and its z likewise, its x stays.
//   Gathering: when the recorded x (not y) is below thresholdY and the particle is more than
//   sqrt(0.001) from its record, it moves toward the record by `speed`, or lands on it when
//   closer than that (so it never passes its target); its velocity stays. Otherwise its
//   velocity is set to zero.
// The records are a native array of one position per slot, made (zeroed) at Awake, grown
// (zeroed) with the maximum particle count before a job uses it, and freed at destruction.
// Main thread, but for the job.
#include <memory>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "particles/NativeArray.h"
#include "particles/ParticleSystem.h"

namespace tessary {

class JobParticleGather : public engine::Component, public engine::ParticleJobReceiver
{
public:
    struct UpdateParticlesJob
    {
        float thresholdY = 0;
        float speed = 0;
        engine::NativeArray<engine::Vector3> targetPos;
        bool started = false;

        void Execute(const engine::ParticleJobData& data, int begin, int end) const;
    };

    JobParticleGather();
    ~JobParticleGather() override;

    float debugY = 0;
    float speed = 0.1f;

    const UpdateParticlesJob& job() const { return _job; }
    const engine::NativeArray<engine::Vector3>& targetPos() const { return _targetPos; }

    void Awake() override;
    void OnDestroy() override;
    void OnBuiltInUpdateJobScheduled(engine::ParticleSystem& ps) override;

    std::shared_ptr<Component> Clone() const override;

protected:
    JobParticleGather(const JobParticleGather& o);

private:
    engine::NativeArray<engine::Vector3> _targetPos;
    std::shared_ptr<engine::ParticleSystem> _ps;
    UpdateParticlesJob _job;
};

} // namespace tessary
