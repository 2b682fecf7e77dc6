// The particle controllers on the fixed clock: homing (normal and reverse, the simulation
// spaces, direct steering), the sweep job (the line test, resets, the start delay), the
// gather job (recording, pulling, landing), arrays that follow a larger maximum, a
// three-system scene that comes out byte-identical for every worker count and batch size, and
// the scene settings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "Rendering/Particles/HomingParticleSystem.h"
#include "Rendering/Particles/JobParticle.h"
#include "Rendering/Particles/JobParticleGather.h"
#include "engine/ClassRegistry.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "particles/JobRunner.h"
#include "particles/ParticleSystem.h"

using namespace engine;
using tessary::HomingParticleSystem;
using tessary::JobParticle;
using tessary::JobParticleGather;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Frames of half a second are stepped whole.
EngineConfig LongFrames()
{
    EngineConfig c;
    c.maximumDeltaTime = 10;
    return c;
}

Particle P(Vector3 pos, Vector3 vel = {}, float remaining = 100, float start = 100)
{
    Particle p;
    p.position = pos;
    p.velocity = vel;
    p.remainingLifetime = remaining;
    p.startLifetime = start;
    return p;
}

// A world-space system that plays (so the sweep runs) but emits nothing by itself.
std::shared_ptr<ParticleSystem> Still(const std::shared_ptr<GameObject>& go, int maxParticles = 100)
{
    auto ps = go->AddComponent<ParticleSystem>();
    ps->simulationSpace = ParticleSystemSimulationSpace::World;
    ps->emissionRate = 0;
    ps->maxParticles = maxParticles;
    return ps;
}

std::vector<Particle> All(const ParticleSystem& ps)
{
    std::vector<Particle> out(size_t(ps.particleCount()));
    ps.GetParticles(out);
    return out;
}

std::vector<float> Ages(const ParticleSystem& ps)
{
    const ParticleJobData d = ps.jobData();
    return std::vector<float>(d.agePercent.data(), d.agePercent.data() + d.count);
}

void ExpectNear(Vector3 a, Vector3 b, const std::string& what, float eps = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.z, b.z, eps) << what;
}

struct Homing
{
    std::shared_ptr<GameObject> go = GameObject::Create("homing");
    std::shared_ptr<GameObject> target = GameObject::Create("target");
    std::shared_ptr<ParticleSystem> ps;
    std::shared_ptr<HomingParticleSystem> homing;

    explicit Homing(bool inverse = false, int maxParticles = 100)
    {
        // Awake waits for the object to be active, as in a scene: the settings come first.
        go->SetActive(false);
        ps = Still(go, maxParticles);
        homing = go->AddComponent<HomingParticleSystem>();
        homing->inverse = inverse;
        go->SetActive(true);
        homing->SetTarget(std::static_pointer_cast<Transform>(target->transform()->shared_from_this()));
    }
};

} // namespace

TEST(HomingParticleSystem, SteersAdditivelyUntilOneParticleIsCloseThenDirectly)
{
    Engine engine(LongFrames());
    Homing h;
    h.homing->SetForce(2);
    // Slot 0 is far; slot 1 is 0.05 from the target, so direct steering starts with it.
    const Particle in[] = {P({10, 0, 0}, {0, 1, 0}), P({0, 0.05f, 0}, {0, 3, 0})};
    h.ps->SetParticles(in, 2);
    engine.Step(0.01f);
    EXPECT_TRUE(h.homing->OverrideVelocity);
    auto out = All(*h.ps);
    ExpectNear(out[0].velocity, {-2, 1, 0}, "far particle, additive in the switching frame");
    ExpectNear(out[1].velocity, {0, -0.05f, 0}, "close particle: u x its distance");
    // The next frame steers every particle directly: the far one's velocity is f itself.
    engine.Step(0.01f);
    out = All(*h.ps);
    const Vector3 u = Vector3{0, 0, 0} - Vector3{10 - 0.02f, 0.01f, 0};
    ExpectNear(out[0].velocity, u * (2.0f / u.magnitude()), "direct steering for all", 1e-4f);
    // Only the scripts switch it off.
    engine.Step(0.01f);
    EXPECT_TRUE(h.homing->OverrideVelocity);
    h.homing->SetOverrideVelocity(false);
    EXPECT_FALSE(h.homing->OverrideVelocity);
}

TEST(HomingParticleSystem, TargetCasesAndSimulationSpaces)
{
    // Force 1, one particle at the system's origin (in its space), threshold 0.1.
    struct Case
    {
        const char* what;
        ParticleSystemSimulationSpace space;
        Vector3 target;
        Vector3 particle;
        bool hasTarget;
        Vector3 velocity; // after one frame, from a start velocity of (0, 0, 7)
        bool direct;
    } cases[] = {
        {"world", ParticleSystemSimulationSpace::World, {0, 3, 4}, {0, 0, 0}, true, {0, 0.6f, 7.8f}, false},
        // The system's object sits at (0, 3, 0): the target is (0, 0, 4) in its space.
        {"local", ParticleSystemSimulationSpace::Local, {0, 3, 4}, {0, 0, 0}, true, {0, 0, 8}, false},
        // The custom space sits at (0, 0, 4) with scale 2: the target is (0, 1.5, 0) there.
        {"custom", ParticleSystemSimulationSpace::Custom, {0, 3, 4}, {0, 0, 0}, true, {0, 1, 7}, false},
        {"exactly at the target", ParticleSystemSimulationSpace::World, {1, 2, 3}, {1, 2, 3}, true, {0, 0, 0}, true},
        {"no target", ParticleSystemSimulationSpace::World, {0, 3, 4}, {0, 0, 0}, false, {0, 0, 7}, false},
    };
    for (const Case& c : cases)
    {
        Engine engine(LongFrames());
        Homing h;
        auto custom = GameObject::Create("custom");
        custom->transform()->set_localPosition({0, 0, 4});
        custom->transform()->set_localScale({2, 2, 2});
        h.go->transform()->set_localPosition({0, 3, 0});
        h.ps->simulationSpace = c.space;
        h.ps->set_customSimulationSpace(custom);
        h.target->transform()->set_localPosition(c.target);
        h.homing->SetForce(1);
        if (!c.hasTarget)
            h.homing->SetTarget(nullptr);
        const Particle in[] = {P(c.particle, {0, 0, 7})};
        h.ps->SetParticles(in, 1);
        engine.Step(0.01f);
        ExpectNear(All(*h.ps)[0].velocity, c.velocity, c.what);
        EXPECT_EQ(h.homing->OverrideVelocity, c.direct) << c.what;
    }
}

TEST(HomingParticleSystem, ReverseModeStartsAtTheTargetAndReRecordsNewParticlesBySlot)
{
    Engine engine(LongFrames());
    Homing h(true);
    h.target->transform()->set_localPosition({0, 5, 0});
    h.homing->SetForce(0.5f);
    // Slot 0 dies in the first frame; slot 1 lives long.
    const Particle in[] = {P({1, 0, 0}, {}, 0.005f, 1), P({0, 0, 2}, {}, 50, 100)};
    h.ps->SetParticles(in, 2);
    engine.Step(0.01f);
    // First frame: each particle's place is recorded, it is put on the target and heads back.
    EXPECT_EQ(h.homing->originAt(0).pos, (Vector3{1, 0, 0}));
    EXPECT_EQ(h.homing->originAt(1).pos, (Vector3{0, 0, 2}));
    EXPECT_FLOAT_EQ(h.homing->originAt(1).lifeTime, 50);
    // Slot 0 died in the particle phase and slot 1's particle took its place.
    auto out = All(*h.ps);
    ASSERT_EQ(out.size(), 1u);
    const Vector3 back = Vector3{0, 0, 2} - Vector3{0, 5, 0};
    ExpectNear(out[0].velocity, back * (0.5f / back.magnitude()), "heads back");
    ExpectNear(out[0].position, Vector3{0, 5, 0} + out[0].velocity * 0.01f, "started at the target");
    // Its remaining lifetime is above slot 0's record: it is taken for a new particle there,
    // recorded where it is now and put on the target again.
    const Vector3 now = out[0].position;
    engine.Step(0.01f);
    EXPECT_EQ(h.homing->originAt(0).pos, now);
    // A new particle in a slot whose record is older is re-recorded the same way.
    const Particle fresh[] = {P({3, 0, 0}, {}, 99, 100)};
    h.ps->SetParticles(fresh, 1);
    engine.Step(0.01f);
    EXPECT_EQ(h.homing->originAt(0).pos, (Vector3{3, 0, 0}));
    ExpectNear(All(*h.ps)[0].position, Vector3{0, 5, 0} + All(*h.ps)[0].velocity * 0.01f, "on the target");
}

TEST(HomingParticleSystem, ReverseModeInLocalSpaceWritesTheTargetUnconvertedAndConvertsTheRecord)
{
    Engine engine(LongFrames());
    Homing h(true);
    h.ps->simulationSpace = ParticleSystemSimulationSpace::Local;
    h.go->transform()->set_localPosition({0, 3, 0});
    h.target->transform()->set_localPosition({0, 5, 0});
    h.homing->SetForce(1);
    const Particle in[] = {P({1, 0, 0})};
    h.ps->SetParticles(in, 1);
    engine.Step(0.5f);
    // The particle was put at the target's world position as it stands, (0, 5, 0), and heads
    // for its record (1, 0, 0) taken as a world point: (1, -3, 0) in the system's space.
    const Vector3 v = Vector3{1, -3, 0} - Vector3{0, 5, 0};
    const Particle out = All(*h.ps)[0];
    ExpectNear(out.velocity, v * (1.0f / v.magnitude()), "toward the converted record");
    ExpectNear(out.position, Vector3{0, 5, 0} + out.velocity * 0.5f, "from the unconverted target");
}

TEST(ParticleControllers, ArraysFollowALargerMaximumAndReverseModeChosenLate)
{
    Engine engine(LongFrames());
    Homing h(false, 2);
    h.target->transform()->set_localPosition({0, 5, 0});
    auto sweep = h.go->AddComponent<JobParticle>();
    auto gather = h.go->AddComponent<JobParticleGather>();
    EXPECT_EQ(h.homing->originArrayLength(), 0); // the Part leaves it missing
    EXPECT_EQ(sweep->startedIndexes().Length(), 2);
    EXPECT_EQ(gather->targetPos().Length(), 2);
    h.ps->maxParticles = 50;
    h.homing->inverse = true;
    h.homing->SetForce(1);
    EXPECT_EQ(h.ps->Emit(50), 50);
    engine.Step(0.01f);
    EXPECT_EQ(h.homing->originArrayLength(), 50);
    EXPECT_EQ(sweep->startedIndexes().Length(), 50);
    EXPECT_EQ(gather->targetPos().Length(), 50);
    EXPECT_EQ(h.ps->particleCount(), 50);
    // The last slot was reached by every controller: homing recorded it, the gather job too.
    EXPECT_GT(h.homing->originAt(49).lifeTime, 0.0f);
    EXPECT_NE(gather->targetPos()[49], (Vector3{}));
}

TEST(JobParticle, TheLinePassesParticlesByAxisAndSide)
{
    // The line sits at the object's world y (2) + 0.5 for every axis.
    struct Case
    {
        const char* what;
        int axis;
        bool greater;
        std::vector<bool> started; // for particles whose tested coordinate is 0, 2.5, 4, NaN
    } cases[] = {
        {"y, at or below", 1, false, {true, true, false, false}},
        {"y, above", 1, true, {false, false, true, false}},
        {"x uses the same base", 0, false, {true, true, false, false}},
        {"z above", 2, true, {false, false, true, false}},
        {"axis 7 tests nothing", 7, false, {false, false, false, false}},
    };
    for (const Case& c : cases)
    {
        Engine engine(LongFrames());
        auto go = GameObject::Create("sweep");
        go->transform()->set_localPosition({0, 2, 0});
        auto ps = Still(go);
        auto sweep = go->AddComponent<JobParticle>();
        sweep->debug = true;
        sweep->axisOffsetDebug = 0.5f;
        sweep->axis = JobParticle::Axis(c.axis);
        sweep->greater = c.greater;
        std::vector<Particle> in;
        for (float v : {0.0f, 2.5f, 4.0f, kNaN})
        {
            Vector3 pos{9, 9, 9};
            (c.axis == 0 ? pos.x : c.axis == 2 ? pos.z : pos.y) = v;
            in.push_back(P(pos, {}, 60, 100)); // age 40%
        }
        ps->SetParticles(in, 4);
        engine.Step(0.5f);
        EXPECT_FLOAT_EQ(sweep->job().testOffset, 2.5f);
        const auto ages = Ages(*ps);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(bool(sweep->startedIndexes()[i]), c.started[size_t(i)]) << c.what << " " << i;
            // Started: the built-in step (0.5 s of 100 s) plus the inverse start lifetime.
            const float expected = c.started[size_t(i)] ? 40.0f + 0.5f + 0.01f : 0.0f;
            EXPECT_NEAR(ages[size_t(i)], expected, 1e-4f) << c.what << " " << i;
        }
        // A started particle keeps aging after the line has moved away from it.
        sweep->axisOffsetDebug = c.greater ? 100.0f : -100.0f;
        engine.Step(0.5f);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Ages(*ps)[size_t(i)] > 0, c.started[size_t(i)]) << c.what << " later " << i;
    }
}

TEST(JobParticle, EveryAgeIsZeroBeforeTheFirstFrame)
{
    Engine engine(LongFrames());
    auto go = GameObject::Create("sweep");
    auto ps = Still(go);
    auto sweep = go->AddComponent<JobParticle>();
    sweep->debug = true;
    sweep->axisOffsetDebug = 100; // every particle is below the line
    const Particle in[] = {P({0, 0, 0}, {}, 50, 100), P({0, 1, 0}, {}, 20, 100)};
    ps->SetParticles(in, 2);
    EXPECT_EQ(ps->stopAction, ParticleSystemStopAction::Callback); // set at creation
    EXPECT_FALSE(sweep->job().canStart);
    ps->Simulate(0.1f); // a particle step before the component's first frame
    EXPECT_EQ(Ages(*ps), (std::vector<float>{0, 0}));
    EXPECT_FALSE(sweep->startedIndexes()[0]);
    engine.Step(0.1f);
    EXPECT_TRUE(sweep->job().canStart);
    EXPECT_TRUE(sweep->startedIndexes()[0]);
    EXPECT_GT(Ages(*ps)[0], 0.0f);
}

TEST(JobParticle, DisableStopAndPlayRestartTheTimerAndTheCurve)
{
    Engine engine(LongFrames());
    auto go = GameObject::Create("sweep");
    auto ps = Still(go);
    auto sweep = go->AddComponent<JobParticle>();
    sweep->axisOffset = AnimationCurve({Keyframe{0, -10, 20, 20}, Keyframe{1, 10, 20, 20}});
    const Particle in[] = {P({0, -20, 0}), P({0, 20, 0})};
    auto restart = [&] { ps->SetParticles(in, 2); };
    restart();
    for (int i = 0; i < 4; ++i)
        engine.Step(0.125f);
    EXPECT_FLOAT_EQ(sweep->timer(), 0.5f);
    EXPECT_FLOAT_EQ(sweep->job().testOffset, sweep->axisOffset.Evaluate(0.5f));
    EXPECT_TRUE(sweep->startedIndexes()[0]);

    struct Reset
    {
        const char* what;
        std::function<void()> act;
    } resets[] = {
        {"disable and enable", [&] { sweep->set_enabled(false); sweep->set_enabled(true); }},
        {"stop and play", [&] { ps->Stop(ParticleSystemStopBehavior::StopEmitting); ps->Clear(); ps->Play(); restart(); }},
        {"Play by message", [&] { EXPECT_TRUE(sweep->CallMethod("Play", "")); restart(); }},
    };
    for (const Reset& r : resets)
    {
        r.act();
        EXPECT_FLOAT_EQ(sweep->timer(), 0.0f) << r.what;
        EXPECT_FALSE(sweep->startedIndexes()[0]) << r.what;
        engine.Step(0.125f);
        EXPECT_FLOAT_EQ(sweep->timer(), 0.125f) << r.what;
        EXPECT_FLOAT_EQ(sweep->job().testOffset, sweep->axisOffset.Evaluate(0.125f)) << r.what;
        for (int i = 0; i < 3; ++i)
            engine.Step(0.125f);
    }
    EXPECT_FALSE(sweep->CallMethod("Pause", ""));
}

TEST(JobParticle, TheStartDelayHoldsTheCurveAtItsStart)
{
    Engine engine(LongFrames());
    auto go = GameObject::Create("sweep");
    auto ps = go->AddComponent<ParticleSystem>();
    ps->startDelay = 0.5f;
    ps->emissionRate = 0;
    auto sweep = go->AddComponent<JobParticle>();
    sweep->speed = 2;
    sweep->axisOffset = AnimationCurve({Keyframe{0, 1, 0, 0}, Keyframe{4, 9, 2, 2}});
    std::vector<float> timers, offsets;
    for (int i = 0; i < 4; ++i)
    {
        engine.Step(0.25f);
        timers.push_back(sweep->timer());
        offsets.push_back(sweep->job().testOffset);
    }
    // Frame time during the delay, frame time x speed after it; the curve at timer - delay.
    EXPECT_EQ(timers, (std::vector<float>{0.25f, 0.5f, 1.0f, 1.5f}));
    const auto& c = sweep->axisOffset;
    EXPECT_EQ(offsets, (std::vector<float>{c.Evaluate(0), c.Evaluate(0), c.Evaluate(0.5f), c.Evaluate(1.0f)}));
    // A stopped system holds the sweep.
    ps->Stop(ParticleSystemStopBehavior::StopEmitting);
    engine.Step(0.25f);
    EXPECT_FLOAT_EQ(sweep->timer(), 0.0f); // the stop callback reset it (nothing was alive)
}

TEST(JobParticleGather, RecordsThenPullsParticlesBackWithoutPassingThem)
{
    Engine engine(LongFrames());
    auto go = GameObject::Create("gather");
    auto ps = Still(go);
    auto gather = go->AddComponent<JobParticleGather>();
    gather->debugY = 5;
    // After the built-in step of 0.5 s: (1, 2, 3) with velocity (2, 4, 6) is at (2, 4, 6).
    const Particle in[] = {P({1, 2, 3}, {2, 4, 6}), P({0, 1, 0}), P({0, 0.05f, 0}), P({7, 1, 0})};
    ps->SetParticles(in, 4);
    engine.Step(0.5f);
    EXPECT_TRUE(gather->job().started);
    auto out = All(*ps);
    EXPECT_EQ(gather->targetPos()[0], (Vector3{2, 4, 6}));
    // The first run: y becomes 2y + vy, z 2z + vz, x kept.
    EXPECT_EQ(out[0].position, (Vector3{2, 12, 18}));
    EXPECT_EQ(out[1].position, (Vector3{0, 2, 0}));
    struct Expect
    {
        int slot;
        std::vector<float> ys; // over the next frames
        bool velocityZeroed;
    } expects[] = {
        {1, {1.9f, 1.8f, 1.7f}, false},    // 1.0 away: 0.1 per run
        {2, {0.05f, 0.05f, 0.05f}, true},  // 0.05 away: lands, then stays
        {3, {2, 2, 2}, true},              // recorded x 7 is not below 5: never pulled
    };
    std::vector<std::vector<Particle>> frames;
    for (int i = 0; i < 3; ++i)
    {
        engine.Step(0.5f);
        frames.push_back(All(*ps));
    }
    for (const Expect& e : expects)
        for (size_t f = 0; f < 3; ++f)
        {
            EXPECT_NEAR(frames[f][size_t(e.slot)].position.y, e.ys[f], 1e-5f) << e.slot << " frame " << f;
            if (e.velocityZeroed && f > 0)
            {
                EXPECT_EQ(frames[f][size_t(e.slot)].velocity, (Vector3{})) << e.slot;
            }
        }
    // Landing is exact.
    EXPECT_EQ(frames[0][2].position, (Vector3{0, 0.05f, 0}));
}

TEST(JobParticleGather, AThresholdAtOrBelowEveryRecordedXZeroesAllVelocities)
{
    Engine engine(LongFrames());
    auto go = GameObject::Create("gather");
    auto ps = Still(go);
    auto gather = go->AddComponent<JobParticleGather>();
    gather->debugY = 1; // records have x 1 and 3; y values below 1 do not count
    const Particle in[] = {P({1, -5, 0}, {0, 1, 0}), P({3, -5, 0}, {1, 0, 0})};
    ps->SetParticles(in, 2);
    engine.Step(0.5f); // records
    engine.Step(0.5f); // moves by the old velocities, then zeroes them
    const auto settled = All(*ps);
    for (const Particle& p : settled)
        EXPECT_EQ(p.velocity, (Vector3{}));
    engine.Step(0.5f);
    const auto later = All(*ps);
    for (size_t i = 0; i < later.size(); ++i)
        EXPECT_EQ(later[i].position, settled[i].position) << "nothing pulled";
}

namespace {

// Three systems, each with all three controllers, emitting and dying; the bytes of every
// particle after 200 frames.
std::vector<unsigned char> RunScene(int workers, int batchSize)
{
    Engine engine(LongFrames());
    CurrentJobRunner().set_workerCount(workers);
    ParticleWorld::Current().jobBatchSize = batchSize;
    auto target = GameObject::Create("target");
    target->transform()->set_localPosition({1, 4, -2});
    std::vector<std::shared_ptr<ParticleSystem>> systems;
    for (int s = 0; s < 3; ++s)
    {
        auto go = GameObject::Create("system " + std::to_string(s));
        go->transform()->set_localPosition({float(s), -1, 0});
        auto ps = go->AddComponent<ParticleSystem>();
        ps->set_randomSeed(uint32_t(s + 1));
        ps->simulationSpace = s == 1 ? ParticleSystemSimulationSpace::Local : ParticleSystemSimulationSpace::World;
        ps->emissionRate = 120;
        ps->startLifetime = 1.5f;
        ps->startSpeed = 2;
        ps->maxParticles = 150;
        auto homing = go->AddComponent<HomingParticleSystem>();
        homing->SetTarget(std::static_pointer_cast<Transform>(target->transform()->shared_from_this()));
        homing->SetForce(0.02f);
        homing->closeThreshold = 0.05f;
        auto sweep = go->AddComponent<JobParticle>();
        sweep->axisOffset = AnimationCurve({Keyframe{0, -3, 0, 0}, Keyframe{2, 3, 1, 1}});
        sweep->axis = JobParticle::Axis(s);
        sweep->greater = s == 2;
        auto gather = go->AddComponent<JobParticleGather>();
        gather->debugY = 0.5f;
        gather->speed = 0.05f;
        systems.push_back(ps);
    }
    std::vector<unsigned char> bytes;
    for (int frame = 0; frame < 200; ++frame)
    {
        engine.Step(1.0f / 60.0f);
        if (frame == 120)
            systems[0]->maxParticles = 220; // the controllers' arrays grow mid-run
        if (frame == 60)
            systems[2]->Stop(ParticleSystemStopBehavior::StopEmitting); // its callback comes later
        if (frame == 180)
            systems[2]->GetComponent<JobParticle>()->CallMethod("Play", "");
    }
    for (auto& ps : systems)
    {
        const auto all = All(*ps);
        const size_t at = bytes.size();
        bytes.resize(at + all.size() * sizeof(Particle));
        std::memcpy(bytes.data() + at, all.data(), all.size() * sizeof(Particle));
        const ParticleJobData d = ps->jobData();
        const size_t ageAt = bytes.size();
        bytes.resize(ageAt + size_t(d.count) * sizeof(float));
        std::memcpy(bytes.data() + ageAt, d.agePercent.data(), size_t(d.count) * sizeof(float));
    }
    return bytes;
}

} // namespace

TEST(ParticleControllers, TheSceneIsByteIdenticalForEveryWorkerCountAndBatchSize)
{
    const auto reference = RunScene(0, 4096);
    ASSERT_GT(reference.size(), 200 * sizeof(Particle));
    for (int workers : {0, 1, 3, 8})
        for (int batch : {1, 64, 4096})
            EXPECT_TRUE(RunScene(workers, batch) == reference) << workers << " workers, batch " << batch;
}

TEST(ParticleControllers, SceneSettings)
{
    Engine engine;
    auto target = GameObject::Create("target");
    SceneRefResolver resolve = [&](const nlohmann::ordered_json&) { return target; };
    auto make = [&](const char* name, const char* settings) {
        const ComponentType* type = ClassRegistry::Find(name);
        EXPECT_TRUE(type) << name;
        auto c = type->create();
        type->applySettings(*c, nlohmann::ordered_json::parse(settings), resolve);
        return c;
    };
    auto homing = std::static_pointer_cast<HomingParticleSystem>(make("HomingParticleSystem",
        R"({"Target": {"ref": "target"}, "Force": 2, "OverrideVelocity": true,
            "closeThreshold": 0.3, "inverse": true})"));
    EXPECT_EQ(homing->Target.get(), target->transform());
    EXPECT_EQ(homing->Force, 2.0f);
    EXPECT_TRUE(homing->OverrideVelocity);
    EXPECT_EQ(homing->closeThreshold, 0.3f);
    EXPECT_TRUE(homing->inverse);
    auto sweep = std::static_pointer_cast<JobParticle>(make("JobParticle",
        R"({"axisOffset": {"keys": [{"time": 0, "value": 1}, {"time": 2, "value": 5}]},
            "axis": "Z", "speed": 3, "greater": true, "debug": true, "axisOffsetDebug": -1})"));
    EXPECT_EQ(sweep->axisOffset.length(), 2);
    EXPECT_EQ(sweep->axis, JobParticle::Axis::Z);
    EXPECT_EQ(sweep->speed, 3.0f);
    EXPECT_TRUE(sweep->greater);
    EXPECT_TRUE(sweep->debug);
    EXPECT_EQ(sweep->axisOffsetDebug, -1.0f);
    EXPECT_EQ(std::static_pointer_cast<JobParticle>(make("JobParticle", R"({"axis": 7})"))->axis,
        JobParticle::Axis(7));
    auto gather = std::static_pointer_cast<JobParticleGather>(
        make("JobParticleGather", R"({"debugY": 4, "speed": 0.25})"));
    EXPECT_EQ(gather->debugY, 4.0f);
    EXPECT_EQ(gather->speed, 0.25f);
    const std::pair<const char*, const char*> bad[] = {
        {"HomingParticleSystem", R"({"Force": "strong"})"},
        {"JobParticle", R"({"axis": "W"})"},
        {"JobParticle", R"({"greater": 1})"},
        {"JobParticle", R"({"axisOffset": 3})"},
        {"JobParticleGather", R"({"speed": null})"},
    };
    for (const auto& b : bad)
        EXPECT_THROW(make(b.first, b.second), std::invalid_argument) << b.first << " " << b.second;
}
