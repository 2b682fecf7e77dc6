// Scene files: building through the class registry, and replacing a scene at the end of a frame.
#include <gtest/gtest.h>

#include "Probe.h"
#include "engine/ClassRegistry.h"
#include "engine/Engine.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"

using namespace engine;
using enginetest::Journal;
using enginetest::Probe;

namespace {

Journal g_journal;

// The registry's factory passes no arguments, so the default constructor supplies the global
// journal, which outlives every engine. Awake writes the target's name to show whether references
// were resolved by then. The empty update handlers keep per-frame lines of scene objects out of
// the journal.
class SceneProbe : public Probe
{
public:
    SceneProbe() : Probe(&g_journal) {}
    std::shared_ptr<GameObject> target;
    void Awake() override { note(target ? "Awake(target=" + target->name() + ")" : "Awake"); }
    void Update() override {}
    void LateUpdate() override {}
};

class SceneTest : public ::testing::Test
{
protected:
    SceneTest()
    {
        Debug::SetStderrEnabled(false);
        g_journal.clear();
        ClassRegistry::Register({"SceneProbe", "", [] { return std::make_shared<SceneProbe>(); },
            [](Component& c, const nlohmann::ordered_json& s, const SceneRefResolver& resolve) {
                // A missing label stays empty, and note then falls back to the component's name.
                // The target is resolved only when the settings contain one.
                auto& p = static_cast<SceneProbe&>(c);
                p.label = s.value("label", std::string());
                if (s.contains("target"))
                    p.target = resolve(s["target"]);
            }});
    }
    ~SceneTest() override { Debug::SetStderrEnabled(true); }
    static EngineConfig Config()
    {
        EngineConfig c;
        c.scenesPath = TESSARY_SOURCE_DIR "/tests/engine/data/scenes";
        // The tests step by 0.5, well below this limit, so the time they expect is not cut.
        c.maximumDeltaTime = 10;
        return c;
    }
    EngineConfig config = Config();
};

} // namespace

TEST_F(SceneTest, BuildsAWholeSceneBeforeWakingIt)
{
    Engine engine(config);
    LogCapture log;
    SceneManager::LoadScene("First"); // before the first frame: at once
    EXPECT_EQ(SceneManager::activeSceneName(), "First");
    // Settings are read before Awake, references resolve to objects later in the file,
    // and parents wake before children whatever the file order.
    EXPECT_EQ(g_journal, (Journal{"menu:Awake(target=Panel)", "menu:OnEnable", "panel:Awake", "panel:OnEnable",
                             "button:Awake", "button:OnEnable"}));
    // An unknown type costs only that one component: Panel still has its probe, and its child
    // Button is found below.
    EXPECT_TRUE(log.contains("unknown component type 'NoSuchType' on 'Panel'"));
    auto button = GameObject::Find("Menu/Panel/Button");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->transform()->root()->gameObject()->name(), "Menu");
    EXPECT_EQ(GameObject::Find("Hidden"), nullptr);
    EXPECT_EQ(engine.rootObjects().size(), 2u);
}

TEST_F(SceneTest, LoadReplacesTheSceneAtTheEndOfTheFrameAndKeepsPersistentObjects)
{
    Engine engine(config);
    SceneManager::LoadScene("First");
    auto keeper = GameObject::Create("Keeper");
    // The component is passed, yet the whole Keeper object must survive the load.
    Object::DontDestroyOnLoad(keeper->AddComponent<Probe>(&g_journal));
    auto menu = GameObject::Find("Menu");
    std::vector<std::string> loaded;
    // Added after First was loaded, so only the later load is recorded.
    engine.sceneLoaded.Add([&](const std::string& n) { loaded.push_back(n); });

    engine.Step(0.5f);
    g_journal.clear();
    struct Loader : Component
    {
        void Update() override { SceneManager::LoadScene("Second"); }
    };
    auto loader = GameObject::Create("Loader")->AddComponent<Loader>();
    engine.Step(0.5f);
    EXPECT_EQ(SceneManager::activeSceneName(), "Second");
    EXPECT_EQ(loaded, (std::vector<std::string>{"Second"}));
    // Keeper's LateUpdate still runs after the request made in Update, so the frame is completed
    // first. The old scene then dies children first, from button up to menu, before the new one
    // wakes. Keeper hears neither OnDisable nor OnDestroy.
    EXPECT_EQ(g_journal, (Journal{"Keeper:Update", "Keeper:LateUpdate", "button:OnDisable", "button:OnDestroy",
                             "panel:OnDisable", "panel:OnDestroy", "menu:OnDisable", "menu:OnDestroy",
                             "game:Awake", "game:OnEnable"}));
    EXPECT_FALSE(menu->IsAlive());
    EXPECT_FALSE(loader->IsAlive());
    EXPECT_TRUE(keeper->IsAlive());
    EXPECT_DOUBLE_EQ(Time::timeSinceLevelLoad(), 0.0);
    engine.Step(0.5f);
    EXPECT_DOUBLE_EQ(Time::timeSinceLevelLoad(), 0.5);
}

TEST_F(SceneTest, BadNamesAndFilesChangeNothing)
{
    Engine engine(config);
    SceneManager::LoadScene("Second");
    LogCapture log;
    // The second name leads to a file that exists, but through a path, and must be refused too.
    // The first name is tried before any frame has run, the others afterwards, when the load waits
    // for the Step. One error per name gives 3.
    for (const char* name : {"Missing", "../scenes/Second", "Broken"})
    {
        SceneManager::LoadScene(name);
        engine.Step();
        EXPECT_EQ(SceneManager::activeSceneName(), "Second") << name;
        EXPECT_NE(GameObject::Find("Game"), nullptr) << name;
    }
    EXPECT_EQ(log.count(LogType::Error), 3u);
}
