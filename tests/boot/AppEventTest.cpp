// Application events reaching the application-event script through AppEvent, in a booted
// package; and the configuration facade over the entry script's table.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "BootPackage.h"
#include "Framework/AppEvent/AppEvent.h"
#include "Framework/Singleton/SingletonManager.h"
#include "Framework/Utils/NativeConfigManager.h"
#include "ScriptHost/XLuaManager.h"
#include "engine/Application.h"
#include "engine/Screen.h"

using namespace boottest;
using tessary::AppEvent;
using tessary::NativeConfigManager;

namespace {

// Boots a small package in a temporary folder and checks two C++ facades against the Lua scripts
// behind them. The event tests raise focus and deep-link events on the engine, and the scripts
// append what they receive to the global table `journal`, which the tests read back through the
// Lua state. The configuration tests put their own text into Main.lua and compare the facade's
// answers with what that script returns. Package files have to be written before the world is
// built, because the scripts are packed into bundles at that point.
const char* kAppEventScript = R"(
    local AppEvent = {}
    function AppEvent:OnApplicationFocus(focused)
        table.insert(journal, self.luaPath .. " focus " .. tostring(focused))
    end
    function AppEvent:OnDeepLinkActivated(link)
        table.insert(journal, self.luaPath .. " link " .. link)
    end
    return AppEvent
)";

class AppEventTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PackageFiles files = DefaultFiles();
        files.scripts["Framework/AppEvent/AppEvent.lua"] = kAppEventScript;
        // The same script sits at two paths and writes its own luaPath into each entry, so the
        // journal shows which of the two was loaded.
        files.scripts["Other/Events.lua"] = kAppEventScript;
        // This script runs without error but returns nothing, which makes Init throw for want of a
        // table.
        files.scripts["Other/NoTable.lua"] = "x = 1";
        boot = std::make_unique<BootedWorld>(MakePackage(dir.path(), files), dir.path() / "data");
        ASSERT_TRUE(boot->RunUntilLaunched());
        // The start-up itself writes entries such as "Main" and "Start"; without this, the tests'
        // exact comparisons would include them.
        ClearJournal();
    }
    void TearDown() override { boot.reset(); }

    lua::State& L() { return *tessary::XLuaManager::Instance()->GetLuaEnv(); }
    // Puts a new table in place of the old one. The scripts look up the global `journal` at each
    // call, so later entries go to the new table.
    void ClearJournal() { L().Run("journal = {}", "clear"); }
    std::vector<std::string> Journal() { return L().Get<std::vector<std::string>>("journal"); }

    QuietLog quiet;
    TempDir dir;
    std::unique_ptr<BootedWorld> boot;
};

TEST_F(AppEventTest, FocusAndDeepLinksReachTheScriptOncePerInit)
{
    engine::LogCapture log;
    auto events = AppEvent::Instance();
    engine::Application::RaiseDeepLink("early://1"); // no subscription yet: nothing at all
    engine::Application::RaiseFocus(false);
    EXPECT_FALSE(log.contains("OnDeepLinkActivated"));
    EXPECT_TRUE(Journal().empty());

    events->Init();
    engine::Application::RaiseFocus(false);
    engine::Application::RaiseDeepLink("game://open?id=3");
    const std::string path = "Framework/AppEvent/AppEvent.lua";
    EXPECT_EQ(Journal(),
        (std::vector<std::string>{path + " focus false", path + " link game://open?id=3"}));
    EXPECT_TRUE(log.contains("OnDeepLinkActivated game://open?id=3"));

    // A new path waits for the next Init; every Init adds a subscription.
    events->SetLuaNetPath("Other/Events.lua");
    engine::Application::RaiseFocus(true);
    events->Init();
    ClearJournal();
    log.clear();
    engine::Application::RaiseDeepLink("x");
    // Init has run twice, so there are two deep-link subscriptions, and both call the functions
    // loaded last: one link gives two entries, both with the new path.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Other/Events.lua link x", "Other/Events.lua link x"}));
    EXPECT_EQ(log.lines().size(), 2u);

    // ClearLuaFunction keeps the subscriptions: the link is logged but reaches no script.
    events->ClearLuaFunction();
    ClearJournal();
    log.clear();
    engine::Application::RaiseDeepLink("y");
    engine::Application::RaiseFocus(false);
    EXPECT_TRUE(Journal().empty());
    // Both lines come from the deep link, one per subscription; the focus change logs nothing.
    EXPECT_EQ(log.lines().size(), 2u);
}

TEST_F(AppEventTest, ClearSingletonsEndsTheForwarding)
{
    engine::LogCapture log;
    auto events = AppEvent::Instance();
    events->Init();
    tessary::SingletonManager::Instance()->ClearSingletons();
    engine::Application::RaiseFocus(false);
    engine::Application::RaiseDeepLink("after://clear");
    EXPECT_TRUE(Journal().empty());
    EXPECT_FALSE(log.contains("OnDeepLinkActivated"));
    EXPECT_EQ(events->LuaNetPath(), "Framework/AppEvent/AppEvent.lua");
    EXPECT_EQ(events->deepLinkSubscriptionCount(), 0u);

    events->SetLuaNetPath("Other/NoTable.lua");
    EXPECT_THROW(events->Init(), std::runtime_error);
    // Init throws before it subscribes, so a failed load leaves the count at zero.
    EXPECT_EQ(events->deepLinkSubscriptionCount(), 0u);
}

TEST_F(AppEventTest, AFailedReloadLeavesNoFunctionsOfTheOldScript)
{
    auto events = AppEvent::Instance();
    events->Init();
    events->SetLuaNetPath("Other/NoTable.lua");
    EXPECT_THROW(events->Init(), std::runtime_error);
    // The failed Init also drops the table of the script that was loaded before.
    EXPECT_TRUE(events->scriptEnv.isNil());

    // The old script's functions went with its table: nothing is called without a table.
    engine::LogCapture log;
    engine::Application::RaiseFocus(true);
    engine::Application::RaiseDeepLink("after://reload");
    EXPECT_TRUE(Journal().empty());
    // This is Lua's wording for indexing a nil value. The script's functions read self.luaPath, so
    // calling one with a nil self would log it.
    EXPECT_FALSE(log.contains("attempt to index")) << "an old function ran without its table";
    events->Dispose();
}

// The facade over the entry script's "NativeConfigManager" table.
class ConfigTest : public ::testing::Test
{
protected:
    void Boot(const std::string& configScript)
    {
        PackageFiles files = DefaultFiles();
        // The launcher script inserts into `journal`, so the table is created ahead of the test's
        // own text.
        files.scripts["Main.lua"] = "journal = {}\n" + configScript;
        boot = std::make_unique<BootedWorld>(MakePackage(dir.path(), files), dir.path() / "data");
        engine::Screen::SetSize(1080, 2400);
        // The area starts at 60 and is 2250 high on a screen of 2400, which leaves 2400 - 60 -
        // 2250 = 90 on the other side; hence the expected {60, 90}.
        engine::Screen::SetSafeArea({0, 60, 1080, 2250});
    }
    void TearDown() override { boot.reset(); }

    QuietLog quiet;
    TempDir dir;
    std::unique_ptr<BootedWorld> boot;
};

// The assert checks that the facade passes the table as self. The function ignores `default` and
// returns nil for an unknown key, so the tests see what the facade itself makes of nil.
const char* kConfigTable = R"(
    local values = { debug_control = { cur_lang = "en", retries = 3, flag = 1 } }
    NativeConfigManager = {}
    function NativeConfigManager:GetScriptConfigKV(name, key, default)
        assert(self == NativeConfigManager)
        if key == "broken" then error("config broke") end
        local v = values[name] and values[name][key]
        if v == nil then return nil end
        return v
    end
)";

TEST_F(ConfigTest, QueriesGoToTheScriptFunction)
{
    Boot(kConfigTable);
    auto config = NativeConfigManager::Instance();
    EXPECT_EQ(config->GetScriptConfigKVString("debug_control", "cur_lang", "ar"), "en");
    EXPECT_EQ(config->GetScriptConfigKVString("debug_control", "missing", "dflt"), "dflt"); // nil
    EXPECT_EQ(config->GetScriptConfigKVString("debug_control", "retries", ""), "3");
    EXPECT_TRUE(config->GetScriptConfigKVBool("debug_control", "flag", false)); // truthy
    // Unlike the string query, which falls back to its default on nil, the bool query turns nil
    // into false even though the default here is true.
    EXPECT_FALSE(config->GetScriptConfigKVBool("debug_control", "missing", true)); // nil
    EXPECT_THROW(config->GetScriptConfigKVBool("debug_control", "broken", false), lua::Error);
    EXPECT_FALSE(config->safeAreaSwitch());
    EXPECT_EQ(config->GetSafeHeightInfo(), (engine::Vector2{60, 90}));

    config->Dispose();
    // The script would still answer "en"; getting "ar" shows that a disposed facade no longer asks
    // it.
    EXPECT_EQ(config->GetScriptConfigKVString("debug_control", "cur_lang", "ar"), "ar");
    EXPECT_TRUE(config->GetScriptConfigKVBool("debug_control", "flag", true));
}

TEST_F(ConfigTest, WithoutTheTableEveryQueryAnswersItsDefault)
{
    Boot("");
    auto config = NativeConfigManager::Instance();
    // Defined too late: the facade read the globals when it was created.
    tessary::XLuaManager::Instance()->GetLuaEnv()->Run(kConfigTable, "late");
    EXPECT_EQ(config->GetScriptConfigKVString("debug_control", "cur_lang", "ar"), "ar");
    EXPECT_EQ(config->GetSafeHeightInfo(), (engine::Vector2{60, 90}));
}

TEST_F(ConfigTest, SafeAreaSwitchAndSceneScale)
{
    Boot(R"(
        NativeConfigManager = {
            GetScriptConfigKV = function(self, name, key, default)
                return name == "debug_control" and key == "is_change_safe_arena"
            end
        }
    )");
    auto config = NativeConfigManager::Instance();
    // With the switch on, the answer is {80, 80} instead of the {60, 90} that the safe area gives.
    EXPECT_EQ(config->GetSafeHeightInfo(), (engine::Vector2{80, 80}));
    tessary::SingletonManager::Instance()->ClearSingletons();
    EXPECT_EQ(config->GetSafeHeightInfo(), (engine::Vector2{80, 80})); // read once, kept

    EXPECT_FALSE(config->SetSceneScaleY(2.5f));
    // The result tells whether a scale was already set. The first call stores 2.5 and returns
    // false; this one returns true and leaves 2.5 in place.
    EXPECT_TRUE(config->SetSceneScaleY(3.0f));
    EXPECT_EQ(config->SceneScaleY(), 2.5f);
    // Zero counts as not set, so the next call stores 3.0 and returns false again.
    config->set_SceneScaleY(0);
    EXPECT_FALSE(config->SetSceneScaleY(3.0f));
    EXPECT_EQ(config->SceneScaleY(), 3.0f);
}

} // namespace
