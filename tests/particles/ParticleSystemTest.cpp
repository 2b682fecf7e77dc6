// The particle system on the fixed clock: the built-in update and removal, emission (rate,
// start delay, maximum, seeded directions), simulation spaces, stop and its callback, and
// where the particle phase sits in the frame.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/ClassRegistry.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "particles/ParticleSystem.h"

using namespace engine;

namespace {

// Remaining and start lifetime are set to the same value, so the particle begins at age zero; y
// and z stay zero.
Particle P(float x, float vx, float life)
{
    Particle p;
    p.position = {x, 0, 0};
    p.velocity = {vx, 0, 0};
    p.remainingLifetime = life;
    p.startLifetime = life;
    return p;
}

// A new system starts playing on awake, so it is stopped here. The default Stop also clears, which
// leaves a system with no particles that emits only after Play or an explicit Emit.
std::shared_ptr<ParticleSystem> Quiet(const std::string& name)
{
    auto go = GameObject::Create(name);
    auto ps = go->AddComponent<ParticleSystem>();
    ps->Stop();
    return ps;
}

std::vector<Particle> All(const ParticleSystem& ps)
{
    // GetParticles fills no more than the buffer holds, so the vector is sized to the live count
    // first to get the whole set.
    std::vector<Particle> out(size_t(ps.particleCount()));
    ps.GetParticles(out);
    return out;
}

// Counts stop callbacks.
class StopListener : public Component
{
public:
    int stops = 0;
    // The stop callback arrives by method name. Returning false for other names reports them as
    // not handled and keeps them out of the count.
    bool CallMethod(const std::string& method, const std::string&) override
    {
        if (method != "OnParticleSystemStopped")
            return false;
        ++stops;
        return true;
    }
};

} // namespace

TEST(ParticleSystem, AgesMovesAndFillsFreedSlotsFromTheEnd)
{
    Engine engine;
    auto ps = Quiet("ps");
    // With steps of 0.125, the two 0.15 lifetimes outlast the first step with 0.025 left and end
    // in the second, while the two lifetimes of 1 still have 0.75 after both. Short and long ones
    // alternate so that removal has to refill slots in the middle.
    const Particle in[] = {P(0, 1, 0.15f), P(10, 2, 1), P(20, 3, 0.15f), P(30, 4, 1)};
    ps->SetParticles(in, 4);
    engine.Step(0.125f);
    ASSERT_EQ(ps->particleCount(), 4);
    // 30 + 4 * 0.125 = 30.5. Index 3 still holds the fourth input, as nothing has been removed
    // yet.
    EXPECT_FLOAT_EQ(All(*ps)[3].position.x, 30.5f);
    EXPECT_NEAR(All(*ps)[0].remainingLifetime, 0.025f, 1e-6f); // ages are kept in percent
    engine.Step(0.125f);
    // Slot 0 dies and takes the last particle (30); slot 2 dies and takes the new last (10
    // stays put in slot 1): the survivors are 30 then 10.
    auto left = All(*ps);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_FLOAT_EQ(left[0].position.x, 31.0f);
    EXPECT_FLOAT_EQ(left[1].position.x, 10.5f);
    EXPECT_FLOAT_EQ(left[1].remainingLifetime, 0.75f);
    // Nothing alive and nothing playing: the system drops out of the phase.
    ps->SetParticles(in, 0);
    engine.Step(0.125f);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST(ParticleSystem, EmissionRateStartDelayAndMaximum)
{
    Engine engine;
    auto ps = Quiet("ps");
    // Rate 8 over a step of 0.125 gives exactly one particle per step, so the counts can be
    // compared without tolerance.
    ps->emissionRate = 8;
    ps->startDelay = 0.25f;
    // Far longer than the stepped time, so no particle dies and a count that stops growing can
    // only come from the maximum.
    ps->startLifetime = 100;
    ps->maxParticles = 5;
    ps->Play();
    std::vector<int> counts;
    for (int i = 0; i < 8; ++i)
    {
        engine.Step(0.125f);
        counts.push_back(ps->particleCount());
    }
    // The 0.25 delay uses up the first two steps, then one particle comes per step until the
    // seventh reaches the maximum of 5, where the eighth stays.
    EXPECT_EQ(counts, (std::vector<int>{0, 0, 1, 2, 3, 4, 5, 5}));
    // At the maximum both forms of Emit refuse: the counted one returns how many it really made,
    // the single-particle one returns false.
    EXPECT_EQ(ps->Emit(3), 0);
    EXPECT_FALSE(ps->Emit(P(0, 0, 1)));
    // A larger maximum after creation grows the storage; nothing runs past it.
    ps->maxParticles = 2000;
    EXPECT_EQ(ps->Emit(1500), 1500);
    EXPECT_EQ(ps->particleCount(), 1505);
    // The buffer is deliberately smaller than the 1505 live particles; the result is the number
    // copied, not the number alive.
    std::vector<Particle> small(3);
    EXPECT_EQ(ps->GetParticles(small), 3);
    // A smaller one keeps the oldest.
    ps->maxParticles = 4;
    // The system is still playing at rate 8, so this step must both trim the surplus and add
    // nothing beyond the new maximum.
    engine.Step(0.125f);
    EXPECT_EQ(ps->particleCount(), 4);
}

TEST(ParticleSystem, SeededEmissionIsRepeatable)
{
    // Each run gets its own engine and system, so the seed is the only thing that differs between
    // runs. It is set while the system is stopped, before the first particle is drawn.
    auto run = [](uint32_t seed) {
        Engine engine;
        auto ps = Quiet("ps");
        ps->set_randomSeed(seed);
        ps->emissionRate = 50;
        ps->startSpeed = 3;
        ps->startLifetime = 0.7f;
        ps->Play();
        // 100 frames are about 1.67 seconds, more than twice the 0.7 lifetime, so the comparison
        // also covers removal and the reuse of slots.
        for (int i = 0; i < 100; ++i)
            engine.Step(1.0f / 60.0f);
        auto all = All(*ps);
        std::vector<unsigned char> bytes(all.size() * sizeof(Particle));
        // Comparing raw bytes demands bit-identical particles in the same order, with no float
        // tolerance.
        std::memcpy(bytes.data(), all.data(), bytes.size());
        // Directions are unit vectors times the start speed.
        for (auto& p : all)
            EXPECT_NEAR(p.velocity.magnitude(), 3.0f, 1e-4f);
        return bytes;
    };
    const auto a = run(7);
    // Without this, two runs that emitted nothing would pass as equal.
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, run(7));
    EXPECT_NE(a, run(8));
}

TEST(ParticleSystem, EmitsAtTheEmitterInItsSimulationSpace)
{
    Engine engine;
    auto space = GameObject::Create("space");
    space->transform()->set_localPosition({2, 0, 0});
    struct Case
    {
        ParticleSystemSimulationSpace mode;
        bool withCustom;
        Vector3 expected;
    } cases[] = {
        {ParticleSystemSimulationSpace::Local, false, {0, 0, 0}},
        {ParticleSystemSimulationSpace::World, false, {5, 1, 0}},
        {ParticleSystemSimulationSpace::Custom, true, {3, 1, 0}},
        {ParticleSystemSimulationSpace::Custom, false, {5, 1, 0}}, // no transform: world
    };
    for (const Case& c : cases)
    {
        auto ps = Quiet("ps");
        ps->transform()->set_localPosition({5, 1, 0});
        ps->simulationSpace = c.mode;
        if (c.withCustom)
            ps->set_customSimulationSpace(space);
        // With no speed and no engine step, the stored position is exactly the point of emission.
        ps->startSpeed = 0;
        ASSERT_EQ(ps->Emit(1), 1);
        EXPECT_EQ(All(*ps)[0].position, c.expected) << int(c.mode) << c.withCustom;
    }
}

TEST(ParticleSystem, StopClearsOrLetsParticlesLiveOutThenCallsBack)
{
    Engine engine;
    auto go = GameObject::Create("ps");
    auto ps = go->AddComponent<ParticleSystem>();
    // The listener sits on the same game object as the system, which is where the callback is
    // delivered.
    auto listener = go->AddComponent<StopListener>();
    ps->stopAction = ParticleSystemStopAction::Callback;
    ps->startLifetime = 0.3f;
    ASSERT_TRUE(ps->isPlaying()); // play on awake
    ps->Emit(4);
    ps->Stop();
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 0);
    // The clearing stop leaves no particle to wait for, so the callback has already run when Stop
    // returns.
    EXPECT_EQ(listener->stops, 1);
    ps->Stop(); // already stopped: no second call
    EXPECT_EQ(listener->stops, 1);

    ps->Play();
    ps->Emit(4);
    ps->Stop(ParticleSystemStopBehavior::StopEmitting);
    EXPECT_EQ(listener->stops, 1);
    // A lifetime of 0.3 outlasts two steps (0.25) but not three (0.375), so the callback is due in
    // the third step, with the last particle's death.
    engine.Step(0.125f);
    engine.Step(0.125f);
    EXPECT_EQ(ps->particleCount(), 4); // no new ones, the old ones still alive
    EXPECT_EQ(listener->stops, 1);
    engine.Step(0.125f);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_EQ(listener->stops, 2);
    // One more step with the system empty checks that the callback is not repeated in later
    // frames.
    engine.Step(0.125f);
    EXPECT_EQ(listener->stops, 2);
}

TEST(ParticleSystem, DisableActionAndDisabledSystemsStandStill)
{
    Engine engine;
    auto ps = Quiet("ps");
    ps->stopAction = ParticleSystemStopAction::Disable;
    const Particle one = P(0, 1, 10);
    ps->SetParticles(&one, 1);
    // At speed 1 a step of 0.5 would move the particle to x = 0.5 if the disabled system were
    // still updated.
    ps->set_enabled(false);
    engine.Step(0.5f);
    EXPECT_EQ(All(*ps)[0].position.x, 0.0f);
    ps->set_enabled(true);
    // Stopping an already stopped system triggers no stop action, so it has to play first.
    ps->Play();
    ps->Stop();
    EXPECT_FALSE(ps->gameObject()->activeSelf());
}

TEST(ParticleSystem, PhaseRunsAfterLateUpdateAndHooksBeforeRender)
{
    struct Probe : Component
    {
        std::shared_ptr<ParticleSystem> ps;
        std::vector<std::string>* log;
        void LateUpdate() override { log->push_back("late " + std::to_string(ps->particleCount())); }
    };
    Engine engine;
    std::vector<std::string> log;
    auto ps = Quiet("ps");
    // The lifetime of 0.1 is shorter than the single step, so the count falls from 1 to 0 exactly
    // when the particle phase runs. Each logged count therefore tells which side of that phase its
    // writer is on.
    const Particle dying = P(0, 0, 0.1f);
    ps->SetParticles(&dying, 1);
    auto probe = GameObject::Create("probe")->AddComponent<Probe>();
    // LateUpdate dereferences both pointers, so they must be set before the first step.
    probe->ps = ps;
    probe->log = &log;
    engine.frameHooks.Add([&] { log.push_back("hook " + std::to_string(ps->particleCount())); });
    engine.renderPhase.Add([&] { log.push_back("render " + std::to_string(ps->particleCount())); });
    engine.Step(0.125f);
    EXPECT_EQ(log, (std::vector<std::string>{"late 1", "hook 1", "render 0"}));
}

TEST(ParticleSystem, SceneSettings)
{
    Engine engine;
    ParticleSystem::RegisterType();
    const ComponentType* type = ClassRegistry::Find("ParticleSystem");
    ASSERT_TRUE(type);
    auto c = type->create();
    auto target = GameObject::Create("space");
    // The resolver ignores the reference it is given and returns the target, so the test covers
    // only that the setting goes through it.
    SceneRefResolver resolve = [&](const nlohmann::ordered_json&) { return target; };
    type->applySettings(*c, nlohmann::ordered_json::parse(R"({"maxParticles": 12,
        "simulationSpace": "Custom", "customSimulationSpace": {"ref": "space"}, "startDelay": 0.5,
        "startLifetime": 2, "startSpeed": 0.5, "emissionRate": 3, "playOnAwake": false,
        "stopAction": "Callback", "randomSeed": 42})"), resolve);
    auto& ps = static_cast<ParticleSystem&>(*c);
    EXPECT_EQ(ps.maxParticles, 12);
    EXPECT_EQ(ps.simulationSpace, ParticleSystemSimulationSpace::Custom);
    EXPECT_EQ(ps.customSimulationSpace(), target);
    EXPECT_EQ(ps.startDelay, 0.5f);
    EXPECT_EQ(ps.startLifetime, 2.0f);
    EXPECT_EQ(ps.startSpeed, 0.5f);
    EXPECT_EQ(ps.emissionRate, 3.0f);
    EXPECT_FALSE(ps.playOnAwake);
    EXPECT_EQ(ps.stopAction, ParticleSystemStopAction::Callback);
    EXPECT_EQ(ps.randomSeed(), 42u);
    // Each text breaks one rule: a negative maximum, an unknown enum name, a number in place of an
    // enum name, a negative seed, and a number in place of a boolean.
    for (const char* bad : {R"({"maxParticles": -1})", R"({"simulationSpace": "Sideways"})",
             R"({"stopAction": 1})", R"({"randomSeed": -3})", R"({"playOnAwake": 1})"})
        EXPECT_THROW(type->applySettings(*c, nlohmann::ordered_json::parse(bad), resolve),
            std::invalid_argument) << bad;
}
