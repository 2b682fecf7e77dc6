// Start-up in this process: splash, launcher, entry script, install check, the registry's
// order, the reboot after ClearSingletons, and failing launcher scripts.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "BootPackage.h"
#include "Framework/Singleton/SingletonManager.h"
#include "Framework/Utils/TimerManager.h"
#include "Modules/Launcher/Splash.h"
#include "ScriptHost/XLuaManager.h"
#include "bundle/AssetBundle.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"

using namespace boottest;

namespace {

// Runs the start-up inside the test process, from the splash scene through the install check to
// the launcher script, and checks the traces it leaves: the scripts' `journal`, the singleton
// registry, the log and the files in the data folder. Each test builds a package, then a
// LogCapture, then a BootedWorld; the capture comes first because the world's constructor already
// loads the first scene. The helpers here read process-wide state that the world resets when it is
// destroyed, so they are called while it is alive.
std::vector<std::string> Journal()
{
    return tessary::XLuaManager::Instance()->GetLuaEnv()->Get<std::vector<std::string>>("journal");
}

// Keeps the registry's own order, which a test compares. typeid is applied to the object, not the
// pointer, so it yields the concrete class and not the common base.
std::vector<std::string> RegistryNames()
{
    std::vector<std::string> names;
    for (const auto& s : tessary::SingletonManager::Instance()->singletons())
        names.push_back(tessary::ShortTypeName(typeid(*s)));
    return names;
}

bool SplashBundleLoaded()
{
    for (const auto& b : engine::AssetBundle::GetAllLoadedAssetBundles())
        if (b->bundleName() == tessary::Splash::SplashBundleName)
            return true;
    return false;
}

class BootTest : public ::testing::Test
{
protected:
    // Declared before the folder and so destroyed after it. A BootedWorld is local to the test
    // body and is gone before either of them.
    QuietLog quiet;
    TempDir dir;
};

TEST_F(BootTest, FirstAndSecondStart)
{
    fs::path package = MakePackage(dir.path(), DefaultFiles());
    fs::path data = dir.path() / "data";
    // An update left a splash picture in the local cache.
    PackSplashBundle(data / "LocalCache/AssetBundle");
    {
        engine::LogCapture log;
        BootedWorld boot(package, data);
        auto splash = engine::FindObjectOfType<tessary::Splash>();
        ASSERT_TRUE(splash && splash->imgSplash);
        ASSERT_TRUE(splash->imgSplash->sprite());
        EXPECT_EQ(splash->imgSplash->sprite()->rect().width, 96);
        // The picture stays usable although its bundle has already been unloaded.
        EXPECT_FALSE(SplashBundleLoaded());
        // No frame has been stepped yet; loading the next scene takes frames.
        EXPECT_EQ(engine::SceneManager::activeSceneName(), "Splash");

        ASSERT_TRUE(boot.RunUntilLaunched());
        EXPECT_EQ(engine::SceneManager::activeSceneName(), "LauncherScene");
        EXPECT_TRUE(engine::Alive(splash)); // kept across the load
        // The entry script ran inside the host's creation; the launcher's script gets Start only.
        EXPECT_EQ(Journal(), (std::vector<std::string>{"Main", "Start"}));
        auto names = RegistryNames();
        auto bundles = std::find(names.begin(), names.end(), "AssetBundleManager");
        auto host = std::find(names.begin(), names.end(), "XLuaManager");
        // Only the host needs this check. Were the bundle manager missing, `bundles` would be the
        // end iterator, which is not less than a found `host`, and the comparison below would
        // fail.
        ASSERT_NE(host, names.end());
        EXPECT_LT(bundles, host);
        EXPECT_EQ(log.count(engine::LogType::Exception) + log.count(engine::LogType::Error), 0u);
        EXPECT_TRUE(log.contains("create install cache"));
        // The install check replaced the cache, the splash bundle with it.
        EXPECT_FALSE(fs::exists(data / "LocalCache/AssetBundle/splash/loading.data"));
        // The 7 is the svnVersion that MakePackage writes into BuildConfig.json.
        EXPECT_TRUE(fs::exists(data / "LocalCache/install/install_7.txt"));
    }
    {
        engine::LogCapture log;
        // A second start over the same data folder: the marker is found, so the cache is left
        // alone.
        BootedWorld boot(package, data);
        ASSERT_TRUE(boot.RunUntilLaunched());
        EXPECT_FALSE(log.contains("create install cache"));
        auto splash = engine::FindObjectOfType<tessary::Splash>();
        // The first start's install check removed the cached splash bundle, so there is no picture
        // to show this time.
        EXPECT_FALSE(splash->imgSplash->sprite());
    }
}

struct SplashCase
{
    const char* name;
    const char* settings;
    bool launcherSceneLoads;
    bool errorLogged;
};
// GoogleTest finds this overload by argument type and prints the case's name instead of the
// struct's raw bytes.
void PrintTo(const SplashCase& c, std::ostream* os) { *os << c.name; }


class SplashTest : public BootTest, public ::testing::WithParamInterface<SplashCase>
{
};

TEST_P(SplashTest, PictureAndNextScene)
{
    const SplashCase& c = GetParam();
    PackageFiles files = DefaultFiles();
    files.splashSettings = c.settings;
    fs::path package = MakePackage(dir.path(), files);
    fs::path data = dir.path() / "data";
    PackSplashBundle(data / "LocalCache/AssetBundle");

    engine::LogCapture log;
    BootedWorld boot(package, data);
    EXPECT_FALSE(SplashBundleLoaded()); // unloaded on every path
    EXPECT_EQ(log.contains("imgSplash"), c.errorLogged);
    // 30 frames of 1/60 s are half a second of game time, enough for the launcher scene to load
    // where it is going to.
    boot.Frames(30);
    EXPECT_EQ(engine::SceneManager::activeSceneName(),
        c.launcherSceneLoads ? "LauncherScene" : "Splash");
    EXPECT_EQ(boot.launches, c.launcherSceneLoads ? 1 : 0);
    // Holds in both cases: either the scene never changes, or the object is kept across the load.
    EXPECT_TRUE(engine::Alive(engine::GameObject::Find("Splash")));
}

// With empty settings the missing image is logged, yet the next scene still loads, so automatic
// loading is the default. The lambda's result becomes part of the test name and may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Boot, SplashTest,
    ::testing::Values(
        SplashCase{"NoImage", "{}", true, true},
        SplashCase{"AutoLoadOff", R"({"imgSplash": {"$ref": 2}, "autoLoadNextScene": false})", false,
            false}),
    [](const auto& info) { return std::string(info.param.name); });

struct LauncherFailure
{
    const char* name;
    const char* launcherScript;
    const char* message;
};
void PrintTo(const LauncherFailure& c, std::ostream* os) { *os << c.name; }


class LauncherFailureTest : public BootTest, public ::testing::WithParamInterface<LauncherFailure>
{
};

TEST_P(LauncherFailureTest, EndsTheStartUpWithALoggedError)
{
    PackageFiles files = DefaultFiles();
    files.scripts["Boot/Launcher.lua"] = GetParam().launcherScript;
    fs::path package = MakePackage(dir.path(), files);
    engine::LogCapture log;
    BootedWorld boot(package, dir.path() / "data");
    EXPECT_FALSE(boot.RunUntilLaunched(1, 30));
    // Exactly one: the failed start is not tried again in the frames that follow.
    EXPECT_EQ(log.count(engine::LogType::Exception), 1u);
    EXPECT_TRUE(log.contains(GetParam().message));
}

// The three scripts fail at different points: the returned table lacks Start, the script returns
// nothing, and Start itself raises an error.
INSTANTIATE_TEST_SUITE_P(Boot, LauncherFailureTest,
    ::testing::Values(
        LauncherFailure{"NoStart", "return { Update = function() end }", "has no Start"},
        LauncherFailure{"NoTable", "launcherRan = true", "returned no table"},
        LauncherFailure{"StartRaises", "return { Start = function() error('launcher broke') end }",
            "launcher broke"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BootTest, ClearSingletonsThenLauncherSceneRunsTheEntryScriptAgain)
{
    PackageFiles files = DefaultFiles();
    // The global `rebooted` survives in the Lua state and stops the second Start from rebooting
    // again, which would otherwise go on without end.
    files.scripts["Boot/Launcher.lua"] = R"(
        local Launcher = {}
        function Launcher:Start()
            table.insert(journal, "Start")
            local timers = Native.TimerManager.Instance
            table.insert(journal, "timer " .. timers:AddTimer(10, function() return 0 end))
            if not rebooted then
                rebooted = true
                Native.SingletonManager.Instance:ClearSingletons()
                Engine.SceneManager.LoadScene("LauncherScene")
            end
        end
        return Launcher
    )";
    fs::path package = MakePackage(dir.path(), files);
    engine::LogCapture log;
    BootedWorld boot(package, dir.path() / "data");
    ASSERT_TRUE(boot.RunUntilLaunched(2));
    // The same host and state: the globals survived, Main.lua ran again, ids start from 0.
    EXPECT_EQ(Journal(),
        (std::vector<std::string>{"Main", "Start", "timer 0", "Main", "Start", "timer 0"}));
    // Main.lua adds one to the old value, so 2 means it ran twice in one state; a fresh state
    // would have given 1.
    EXPECT_EQ(tessary::XLuaManager::Instance()->GetLuaEnv()->Get<int>("mainRuns"), 2);
    EXPECT_EQ(log.count(engine::LogType::Exception), 0u);
}

} // namespace
