// Component and plain singletons and their registry.
#include <gtest/gtest.h>

#include <stdexcept>

#include "Framework/Singleton/MonoSingleton.h"
#include "Framework/Singleton/Singleton.h"
#include "Framework/Singleton/SingletonManager.h"
#include "engine/ClassRegistry.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"

using namespace tessary;
using Journal = std::vector<std::string>;

namespace {

// Shared by the hooks of all the classes below, so its order shows how their calls interleave. The
// fixture's constructor empties it.
Journal g_log;

// Each records its hooks; Dispose names the instance by its object's name or "(gone)".
template <class T>
class Recorded : public MonoSingleton<T>
{
public:
    // The tag is a plain member, so it can still tell instances apart after their game objects are
    // destroyed: "#1" gives "Dispose Bundles#1".
    void Dispose() override { g_log.push_back("Dispose " + ShortTypeName(typeid(T)) + tag); }
    std::string tag;

protected:
    void onInit() override { g_log.push_back("onInit " + ShortTypeName(typeid(T))); }
    void onFinalize() override { g_log.push_back("onFinalize " + ShortTypeName(typeid(T))); }
};

class Bundles : public Recorded<Bundles> {};
class SceneService : public Recorded<SceneService> {};

// Its onInit asks for another singleton and for itself, as the script host does.
class Host : public Recorded<Host>
{
protected:
    // The base call comes first, so "onInit Host" is journaled before "onInit Bundles".
    // Registration runs the other way: Bundles is complete while Host is still inside this hook.
    void onInit() override
    {
        Recorded<Host>::onInit();
        Bundles::Instance();
        nestedSelf = Host::Instance().get();
    }

public:
    // A raw pointer, because a shared one would make the host own itself and never be freed.
    Host* nestedSelf = nullptr;
};

class Config : public Singleton<Config>
{
public:
    Config() { ++constructed; }
    void Dispose() override { g_log.push_back("Dispose Config"); }
    static inline int constructed = 0;
};

// The constructor asks for the instance that is still being made, so creation ends in a
// logic_error and never succeeds.
class Reentrant : public Singleton<Reentrant>
{
public:
    Reentrant() { Reentrant::Instance(); }
    void Dispose() override {}
};

class SingletonTest : public ::testing::Test
{
protected:
    // The engine member is built before this body runs, so the resets below act on a running
    // engine.
    SingletonTest() : engine(Config_())
    {
        engine::Debug::SetStderrEnabled(false);
        g_log.clear();
        SingletonManager::ResetForTests();
        // Config's instance is static too. If it outlived the registry's reset, a later Instance
        // would return the old object and the new registry would not list it.
        Config::ResetForTests();
        ApplicationUtil::ApplicationDestroy = false;
        // Registered by name so that a scene file can create the component.
        engine::ClassRegistry::Register(
            {"SceneService", "", [] { return std::make_shared<SceneService>(); }, nullptr});
    }
    ~SingletonTest() override
    {
        // A destructor's body runs before the members are destroyed, so the flag is already clear
        // when the engine goes down.
        ApplicationUtil::ApplicationDestroy = false;
        engine::Debug::SetStderrEnabled(true);
    }
    static engine::EngineConfig Config_()
    {
        engine::EngineConfig c;
        c.scenesPath = TESSARY_SOURCE_DIR "/tests/core/data/scenes";
        return c;
    }
    static size_t Registered() { return SingletonManager::Instance()->singletons().size(); }

    engine::Engine engine;
};

} // namespace

TEST_F(SingletonTest, RegistersInTheOrderInstanceCallsFinishAndSurvivesSceneLoads)
{
    auto host = Host::Instance();
    EXPECT_EQ(host->nestedSelf, host.get()) << "a nested Instance finds the component under creation";
    EXPECT_EQ(Host::Instance(), host);
    EXPECT_EQ(host->gameObject()->name(), "Host (Singleton)");
    auto& list = SingletonManager::Instance()->singletons();
    ASSERT_EQ(list.size(), 2u) << "registered once each";
    // Bundles was completed inside Host's onInit and so comes first, although Host was asked for
    // first. Calling Instance again here adds no entry.
    EXPECT_EQ(list[0], std::static_pointer_cast<IDisposable>(Bundles::Instance()));
    EXPECT_EQ(list[1], std::static_pointer_cast<IDisposable>(host));
    EXPECT_EQ(g_log, (Journal{"onInit Host", "onInit Bundles"}));

    engine::SceneManager::LoadScene("Empty");
    engine.Step();
    engine::SceneManager::LoadScene("Empty");
    engine.Step();
    EXPECT_TRUE(engine::Alive(host));
    EXPECT_EQ(Host::Instance(), host);
}

TEST_F(SingletonTest, ASceneComponentIsUsedAsFoundAndGoesWithItsScene)
{
    engine::SceneManager::LoadScene("WithTimer");
    auto found = SceneService::Instance();
    EXPECT_EQ(found->gameObject()->name(), "Timers");
    // Only instances that Instance creates itself are registered; one found in a scene is left to
    // that scene.
    EXPECT_EQ(Registered(), 0u);
    SingletonManager::Instance()->ClearSingletons();
    EXPECT_EQ(g_log, (Journal{"onInit SceneService"})) << "not registered, so not disposed";

    engine::SceneManager::LoadScene("Empty");
    engine.Step();
    EXPECT_FALSE(engine::Alive(found));
    auto fresh = SceneService::Instance();
    // The found pointer still holds the dead component's memory, so the new one cannot share its
    // address and the comparison is reliable.
    EXPECT_NE(fresh, found);
    EXPECT_EQ(fresh->gameObject()->name(), "SceneService (Singleton)");
    EXPECT_EQ(Registered(), 1u);
}

TEST_F(SingletonTest, DestroyedInstancesAreRecreatedWithOrWithoutTheShutdownFlag)
{
    for (bool shuttingDown : {false, true})
    {
        SCOPED_TRACE(shuttingDown ? "ApplicationDestroy set" : "ApplicationDestroy clear");
        g_log.clear();
        auto first = Bundles::Instance();
        first->tag = "#1";
        // The flag must be set before the object is destroyed, because it decides whether
        // onFinalize is called.
        ApplicationUtil::ApplicationDestroy = shuttingDown;
        engine::Object::Destroy(first->gameObjectPtr());
        engine.Step();
        EXPECT_FALSE(engine::Alive(first));
        auto second = Bundles::Instance();
        second->tag = "#2";
        EXPECT_NE(second, first) << "a destroyed component counts as missing";
        Journal expected{"onInit Bundles"};
        if (!shuttingDown)
            expected.push_back("onFinalize Bundles");
        expected.push_back("onInit Bundles");
        EXPECT_EQ(g_log, expected);
        // Leaves no live Bundles for the next round. In the first round this journals another
        // onFinalize, which the clear at the top of the loop removes.
        engine::Object::DestroyImmediate(second->gameObjectPtr());
        ApplicationUtil::ApplicationDestroy = false;
    }
    // Every instance ever registered stays listed and is disposed, dead or not.
    g_log.clear();
    // Two rounds with two instances each give four entries, in the order of their creation.
    SingletonManager::Instance()->ClearSingletons();
    EXPECT_EQ(g_log, (Journal{"Dispose Bundles#1", "Dispose Bundles#2", "Dispose Bundles#1", "Dispose Bundles#2"}));
}

TEST_F(SingletonTest, ClearSingletonsWalksEveryEntryEachTime)
{
    SingletonManager::Instance()->ClearSingletons(); // empty: nothing happens
    EXPECT_TRUE(g_log.empty());

    struct Entry : IDisposable
    {
        std::string name;
        bool fail = false;
        std::function<void()> onDispose;
        void Dispose() override
        {
            g_log.push_back(name);
            // The callback is moved out before it is called, so it runs once. Otherwise the second
            // round would register another "late".
            if (onDispose)
                std::exchange(onDispose, nullptr)();
            if (fail)
                throw std::runtime_error(name + " failed");
        }
    };
    // The registry's shared pointer keeps an entry alive, so callers may drop the returned one, as
    // "b" and "c" do.
    auto make = [](std::string name, bool fail = false) {
        auto e = std::make_shared<Entry>();
        e->name = std::move(name);
        e->fail = fail;
        SingletonManager::Instance()->AddSingleton(e);
        return e;
    };
    auto a = make("a");
    make("b", true);
    make("c", true);
    a->onDispose = [&] { make("late"); }; // registered mid-walk: disposed in the same walk
    // The second round shows that entries stay registered after a walk. Both "b" and "c" throw in
    // each round; the error of "b" comes first and is the one raised.
    for (int round = 0; round < 2; ++round)
    {
        try
        {
            SingletonManager::Instance()->ClearSingletons();
            ADD_FAILURE() << "the first error is raised after the walk";
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_STREQ(e.what(), "b failed");
        }
    }
    EXPECT_EQ(g_log, (Journal{"a", "b", "c", "late", "a", "b", "c", "late"}));
}

TEST_F(SingletonTest, PlainSingletonIsCreatedOnceAndRefusesReentry)
{
    // The counter is static and the fixture does not reset it, so the test compares with its value
    // at the start.
    int before = Config::constructed;
    auto config = Config::Instance();
    EXPECT_EQ(Config::Instance(), config);
    EXPECT_EQ(Config::constructed, before + 1);
    EXPECT_EQ(Registered(), 1u);
    SingletonManager::Instance()->ClearSingletons();
    EXPECT_EQ(Config::Instance(), config) << "disposal does not end a singleton";
    EXPECT_EQ(g_log, (Journal{"Dispose Config"}));

    try
    {
        Reentrant::Instance();
        ADD_FAILURE() << "expected an error";
    }
    catch (const std::logic_error& e)
    {
        EXPECT_NE(std::string(e.what()).find("Reentrant.Instance"), std::string::npos) << e.what();
    }
    // The one entry is Config, registered above.
    EXPECT_EQ(Registered(), 1u) << "the failed creation stored and registered nothing";
    EXPECT_THROW(Reentrant::Instance(), std::logic_error) << "a later call tries again";
}
