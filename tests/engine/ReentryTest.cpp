// Callbacks that destroy, deactivate or load while the engine walks its world.
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "Probe.h"
#include "engine/ClassRegistry.h"
#include "engine/Engine.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "anim/Animator.h"
#include "physics2d/Physics2D.h"

using namespace engine;
using enginetest::Journal;
using enginetest::Probe;

namespace {

// Each test gets a fresh fixture, so stderr output is off for exactly one test and comes back even
// when an ASSERT returns early. Engines are locals of the test bodies and are destroyed before the
// fixture, so their teardown is silenced too.
class ReentryTest : public ::testing::Test
{
protected:
    ReentryTest() { Debug::SetStderrEnabled(false); }
    ~ReentryTest() override { Debug::SetStderrEnabled(true); }
};

// Destroys its victim at once from one of its handlers; holds it only weakly, so the
// victim is freed as soon as the engine lets go of it.
class Killer : public Probe
{
public:
    using Probe::Probe;
    std::weak_ptr<GameObject> victim;
    bool inDisable = false, inDestroy = false;
    // The locked pointer keeps the victim alive for the whole DestroyImmediate call. It goes out
    // of scope right after, and if the engine has let go by then, the victim is freed while the
    // engine is still inside this handler. A victim that has already expired makes the call do
    // nothing.
    void kill()
    {
        if (auto v = victim.lock())
            Object::DestroyImmediate(v);
    }
    void OnDisable() override
    {
        // The base handler writes first, so this object's own line stands in the journal before
        // the lines its victim writes while dying.
        Probe::OnDisable();
        if (inDisable)
            kill();
    }
    void OnDestroy() override
    {
        Probe::OnDestroy();
        if (inDestroy)
            kill();
    }
};

// Builds Parent with children A (a Killer aimed at B) and B (a Probe).
struct Family
{
    std::shared_ptr<GameObject> parent;
    std::shared_ptr<Killer> killer;
    std::weak_ptr<GameObject> b;
};

// The result holds the parent and the killer strongly but B only weakly. The local reference to B
// ends on return, which leaves the engine as its owner, so an expired f.b proves that the engine
// released it. A is parented before B, and the expected journals rely on A being visited first.
// The journal pointer is stored in both probes, so the journal must outlive them.
Family MakeFamily(Journal& j)
{
    Family f;
    f.parent = GameObject::Create("Parent");
    auto a = GameObject::Create("A");
    auto b = GameObject::Create("B");
    a->transform()->SetParent(f.parent->transform());
    b->transform()->SetParent(f.parent->transform());
    f.killer = a->AddComponent<Killer>(&j);
    b->AddComponent<Probe>(&j);
    f.killer->victim = b;
    f.b = b;
    return f;
}

} // namespace

TEST_F(ReentryTest, ASiblingDestroyedAtOnceDuringDeactivationIsSkipped)
{
    Journal j; // outlives the engine, whose teardown still writes to it
    Engine engine;
    auto f = MakeFamily(j);
    f.killer->inDisable = true;
    j.clear();
    f.parent->SetActive(false);
    EXPECT_TRUE(f.b.expired()) << "nothing but the engine held B";
    // A writes its line and then destroys B, which writes both of its own lines from inside A's
    // handler. When the walk over the children goes on, B must not hear OnDisable a second time. A
    // has no OnDestroy line because it was only deactivated.
    EXPECT_EQ(j, (Journal{"A:OnDisable", "B:OnDisable", "B:OnDestroy"}));
    // Walks the children once more, now that B is gone, so an entry left behind for it would be
    // touched here.
    f.parent->SetActive(true);
    engine.Step();
}

TEST_F(ReentryTest, ASiblingDestroyedAtOnceWhileItsParentDiesIsSkipped)
{
    Journal j; // outlives the engine, whose teardown still writes to it
    Engine engine;
    auto f = MakeFamily(j);
    f.killer->inDestroy = true;
    j.clear();
    Object::DestroyImmediate(f.parent);
    EXPECT_TRUE(f.b.expired());
    EXPECT_FALSE(f.parent->IsAlive());
    // The kill happens in A's OnDestroy, after A has written its line, so both of A's lines come
    // before B's. B dies through the nested call, and the parent's own pass over its children must
    // not repeat its two lines.
    EXPECT_EQ(j, (Journal{"A:OnDisable", "A:OnDestroy", "B:OnDisable", "B:OnDestroy"}));
    engine.Step();
}

TEST_F(ReentryTest, AChildThatDestroysItsParentAtOnceOutlivesItCleanly)
{
    Journal j; // outlives the engine, whose teardown still writes to it
    Engine engine;
    auto parent = GameObject::Create("Parent");
    auto child = GameObject::Create("Child");
    child->transform()->SetParent(parent->transform());
    auto killer = child->AddComponent<Killer>(&j);
    killer->victim = parent;
    killer->inDestroy = true;
    std::weak_ptr<GameObject> weakParent = parent;
    // Drops the test's own reference so that only the engine keeps the parent. Without this,
    // weakParent could not expire below. The child stays held, because it is queried after its
    // destruction.
    parent.reset();
    j.clear();
    Object::DestroyImmediate(child);
    EXPECT_TRUE(weakParent.expired());
    EXPECT_FALSE(child->IsAlive());
    EXPECT_EQ(child->transform()->parent(), nullptr);
    // The parent is destroyed while its child is still inside OnDestroy. That nested destruction
    // must not reach the child again, so each callback appears once, and the child's parent link
    // has to be cleared, not left pointing at freed memory.
    EXPECT_EQ(j, (Journal{"Child:OnDisable", "Child:OnDestroy"}));
    engine.Step();
}

namespace {

class Waiter : public Component
{
public:
    bool stopFromPredicate = false;
    int seen = 0;
    // The predicate ends its own routine, by stopping it or by destroying its object, and then
    // still reads self, so the captured state has to survive until the predicate returns. Since
    // seen starts at 0, the comparison is true and reports the wait as over. A routine that
    // resumed regardless would raise seen from 1 to 2.
    static Routine Wait(Waiter* self)
    {
        co_await WaitUntil{[self] {
            if (self->stopFromPredicate)
                self->StopAllCoroutines();
            else
                Object::DestroyImmediate(self->gameObjectPtr());
            return self->seen++ >= 0; // reads its capture after the routine was stopped
        }};
        ++self->seen;
    }
};

} // namespace

TEST_F(ReentryTest, AWaitPredicateThatEndsItsOwnRoutineIsSafe)
{
    Engine engine;
    // With true only the routine ends and the object lives on; with false the object dies as well.
    // That is why IsAlive is compared with stop itself.
    for (bool stop : {true, false})
    {
        auto go = GameObject::Create("W");
        auto w = go->AddComponent<Waiter>();
        w->stopFromPredicate = stop;
        auto co = w->StartCoroutine(Waiter::Wait(w.get()));
        ASSERT_TRUE(co);
        engine.Step();
        EXPECT_FALSE(co->isRunning());
        EXPECT_EQ(w->seen, 1) << "the routine's body never resumed after it was stopped";
        EXPECT_EQ(go->IsAlive(), stop);
        engine.Step();
    }
}

namespace {

// Destroys the object on the other side of a trigger at once.
class Bullet : public Component
{
public:
    int hits = 0;
    // Counts every call, even those where the other collider is null or sits on the same object
    // and nothing is destroyed. The count therefore tells how many callbacks arrived, not how many
    // objects died.
    void OnTriggerEnter2D(Collider2D* other) override
    {
        ++hits;
        if (other && other->gameObject() && other->gameObject() != gameObject())
            Object::DestroyImmediate(other->gameObjectPtr());
    }
    void OnTriggerStay2D(Collider2D* other) override { OnTriggerEnter2D(other); }
};

} // namespace

TEST_F(ReentryTest, ATriggerReceiverMayDestroyTheOtherObjectAtOnce)
{
    Engine engine;
    auto bullet = GameObject::Create("Bullet");
    auto bulletCollider = bullet->AddComponent<Collider2D>();
    auto b = bullet->AddComponent<Bullet>();
    // The first pass goes through enter, the second through stay, each with a new enemy. The enemy
    // carries a Bullet too: if it were still notified after its destruction, its hits would rise
    // and it would destroy the bullet in turn. One hit per pass gives the bullet its final 2.
    for (int stay = 0; stay < 2; ++stay)
    {
        auto enemy = GameObject::Create("Enemy");
        auto enemyCollider = enemy->AddComponent<Collider2D>();
        auto enemyProbe = enemy->AddComponent<Bullet>();
        if (stay)
            Physics2D::TriggerStay(*bulletCollider, *enemyCollider);
        else
            Physics2D::TriggerEnter(*bulletCollider, *enemyCollider);
        EXPECT_FALSE(enemy->IsAlive());
        EXPECT_EQ(enemyProbe->hits, 0) << "a destroyed object hears nothing more";
    }
    EXPECT_EQ(b->hits, 2);
}

namespace {

Journal g_loads;

// Loads another scene from its Awake, as a boot scene does.
class Loader : public Component
{
public:
    std::string next;
    void Awake() override
    {
        if (!next.empty())
            SceneManager::LoadScene(next);
    }
};

} // namespace

TEST_F(ReentryTest, ALoadRequestedWhileASceneLoadsBeforeTheFirstFrameFollowsIt)
{
    ClassRegistry::Register({"ReentryLoader", "", [] { return std::make_shared<Loader>(); },
        [](Component& c, const nlohmann::ordered_json& s, const SceneRefResolver&) {
            // Settings without "next" leave the string empty, and Awake then requests no load.
            static_cast<Loader&>(c).next = s.value("next", std::string());
        }});
    EngineConfig cfg;
    cfg.scenesPath = TESSARY_SOURCE_DIR "/tests/engine/data/scenes";
    Engine engine(cfg);
    g_loads.clear();
    engine.sceneLoaded.Add([](const std::string& name) { g_loads.push_back(name); });
    // No frame has run yet, so this load happens at once. The second request comes from an Awake
    // inside it and has to wait until the first scene is finished. Both are done when this call
    // returns, which is why the checks need no Step before them.
    SceneManager::LoadScene("ReentryBoot");
    EXPECT_EQ(g_loads, (Journal{"ReentryBoot", "ReentryMain"}));
    EXPECT_EQ(SceneManager::activeSceneName(), "ReentryMain");
    EXPECT_FALSE(GameObject::Find("Boot"));
    EXPECT_FALSE(GameObject::Find("Later"));
    EXPECT_TRUE(GameObject::Find("MainObject"));
    engine.Step();
}

namespace {

std::shared_ptr<Component> g_shared;

} // namespace

TEST_F(ReentryTest, AFactoryReturningAnAttachedComponentDoesNotStallTheFrameLoop)
{
    // The factory reads the global when it is called, so it can be registered before the component
    // exists. Each call hands out the same instance, and the second object asking for it receives
    // one that already belongs to the first.
    ClassRegistry::Register({"ReentryShared", "", [] { return g_shared; }, nullptr});
    EngineConfig cfg;
    cfg.scenesPath = TESSARY_SOURCE_DIR "/tests/engine/data/scenes";
    Engine engine(cfg);
    g_shared = std::make_shared<Probe>();
    LogCapture log;
    // Once a frame has run, a load waits for the end of the next one. The scene is thus built
    // inside the Step below, where an exception from attaching the component would surface.
    engine.Step();
    SceneManager::LoadScene("ReentryShared");
    EXPECT_NO_THROW(engine.Step());
    EXPECT_EQ(SceneManager::activeSceneName(), "ReentryShared");
    EXPECT_TRUE(log.contains("already attached"));
    EXPECT_EQ(GameObject::Find("First")->GetComponent<Probe>(), g_shared);
    EXPECT_TRUE(GameObject::Find("Second")) << "the rest of the scene is built";
    EXPECT_NO_THROW(engine.Step()) << "the next frame runs";
    // The global outlives the engine, so its reference is given up here instead of keeping the
    // component until the program exits.
    g_shared.reset();
}

namespace {

// Restarts its animator from OnStateExit by handing it the same controller again.
class Restarter : public StateMachineBehaviour
{
public:
    int exits = 0, enters = 0;
    void OnStateEnter(Animator*, const AnimatorStateInfo&, int) override { ++enters; }
    void OnStateExit(Animator* animator, const AnimatorStateInfo&, int) override
    {
        ++exits;
        // Setting the controller rebuilds the state the animator is working on at this moment, so
        // the engine must not rely on what it held before the callback.
        animator->set_runtimeAnimatorController(animator->runtimeAnimatorController());
    }
};

} // namespace

TEST_F(ReentryTest, AStateBehaviourMayRestartItsAnimatorFromOnStateExit)
{
    Engine engine;
    auto go = GameObject::Create("Animated");
    auto animator = go->AddComponent<Animator>();
    auto restarter = std::make_shared<Restarter>();
    auto controller = std::make_shared<AnimatorController>();
    AnimatorLayer layer;
    AnimatorState idle, run;
    idle.name = "Idle";
    idle.behaviours.push_back(restarter);
    run.name = "Run";
    // The states are copied here and the layer below, so names and behaviours must be filled in
    // first. The copies share the one Restarter, whose counters the test reads.
    layer.states = {idle, run};
    controller->layers.push_back(layer);
    animator->set_runtimeAnimatorController(controller);
    engine.Step();
    animator->Play("Run");
    // The first Step entered Idle, so enters is already 1. The restart also discards the pending
    // change to Run, which is why the animator ends up in Idle.
    engine.Step(); // Idle exits and restarts the layer
    EXPECT_EQ(restarter->exits, 1);
    EXPECT_EQ(restarter->enters, 1) << "the restarted layer enters nothing on this update";
    engine.Step();
    EXPECT_EQ(restarter->enters, 2) << "the next update enters the default state again";
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).name, "Idle");
}

TEST_F(ReentryTest, ATriggerReceiverThrowingAnythingIsLoggedAndTheOthersRun)
{
    struct Thrower : Component
    {
        // An int is not a std::exception, so a handler catching only that type would let it
        // through.
        void OnTriggerEnter2D(Collider2D*) override { throw 42; }
    };
    struct Hearer : Component
    {
        int heard = 0;
        void OnTriggerEnter2D(Collider2D*) override { ++heard; }
    };
    Engine engine;
    LogCapture log;
    auto a = GameObject::Create("A");
    auto b = GameObject::Create("B");
    auto ca = a->AddComponent<Collider2D>();
    // The thrower is added before the hearer on the same object, so hearA shows that the remaining
    // receivers there still run, and hearB that the other object is reached.
    a->AddComponent<Thrower>();
    auto hearA = a->AddComponent<Hearer>();
    auto cb = b->AddComponent<Collider2D>();
    auto hearB = b->AddComponent<Hearer>();
    EXPECT_NO_THROW(Physics2D::TriggerEnter(*ca, *cb));
    EXPECT_EQ(hearA->heard, 1);
    EXPECT_EQ(hearB->heard, 1);
    EXPECT_EQ(log.count(LogType::Exception), 1u);
}

TEST_F(ReentryTest, NonFiniteFrameTimesAreRefusedAndTheEngineGoesOn)
{
    Engine engine;
    auto go = GameObject::Create("Steady");
    EXPECT_THROW(engine.Step(std::numeric_limits<float>::infinity()), std::invalid_argument);
    EXPECT_THROW(engine.Step(std::numeric_limits<float>::quiet_NaN()), std::invalid_argument);
    EXPECT_THROW(Time::set_timeScale(std::numeric_limits<float>::infinity()), std::invalid_argument);
    // The refused steps must fail before the frame is counted. An infinite time scale that had
    // been stored would also spoil the 0.25 expected below.
    EXPECT_EQ(Time::frameCount(), 0);
    EXPECT_NO_THROW(engine.Step(0.25f));
    EXPECT_EQ(Time::frameCount(), 1);
    EXPECT_DOUBLE_EQ(Time::time(), 0.25);
}
