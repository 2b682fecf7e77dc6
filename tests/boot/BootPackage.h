#pragma once
// Small game packages made per test in a temporary folder (scenes, BuildConfig, scripts packed
// into bundles), and a world that boots one in this process.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "Modules/Launcher/GamePackage.h"
#include "Modules/Launcher/Launcher.h"
#include "Pack.h"
#include "common/TestSupport.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"

namespace boottest {

namespace fs = std::filesystem;

using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

// The launcher script of most tests: records its calls in the global `journal`.
inline const char* kRecordingLauncher = R"(
    local Launcher = {}
    function Launcher:Awake() table.insert(journal, "Awake") end
    function Launcher:Start() table.insert(journal, "Start") end
    return Launcher
)";

// The entry script of most tests: counts its runs, starts the journal and defines the
// configuration table.
inline const char* kRecordingMain = R"(
    mainRuns = (mainRuns or 0) + 1
    journal = journal or {}
    table.insert(journal, "Main")
    NativeConfigManager = {}
    function NativeConfigManager:GetScriptConfigKV(name, key, default) return default end
)";

struct PackageFiles
{
    std::map<std::string, std::string> scripts; // path under Assets/LuaScripts -> text
    std::string launcherScript = "Boot/Launcher.lua";
    // The Splash component's settings; the image object has id 2.
    std::string splashSettings = R"({"imgSplash": {"$ref": 2}})";
};

inline PackageFiles DefaultFiles()
{
    PackageFiles s;
    s.scripts["Main.lua"] = kRecordingMain;
    s.scripts["Boot/Launcher.lua"] = kRecordingLauncher;
    return s;
}

// A package at <dir>/package, with the demo's splash bundle packed at `bundleDir` on request.
inline fs::path MakePackage(const fs::path& dir, const PackageFiles& files)
{
    fs::path root = dir / "package";
    WriteFile(root / "Scenes/build.json", R"({"scenes": ["Splash", "LauncherScene"]})");
    WriteFile(root / "Scenes/Splash.json",
        R"({"objects": [{"id": 1, "name": "Splash", "components": [{"type": "Splash", "settings": )" +
            files.splashSettings +
            R"(}]}, {"id": 2, "name": "SplashImage", "parent": 1, "components": [{"type": "Image"}]}]})");
    WriteFile(root / "Scenes/LauncherScene.json",
        R"({"objects": [{"id": 1, "name": "Launcher", "components": [{"type": "Launcher", "settings": {"scriptFile": ")" +
            files.launcherScript + R"("}}]}]})");
    WriteFile(root / "Resources/BuildConfig.json", R"({"svnVersion": 7})");
    fs::path sources = dir / "scripts";
    for (const auto& [path, text] : files.scripts)
        WriteFile(sources / path, text);
    fs::create_directories(sources);
    tessary::pack::PackScripts(sources, root / "StreamingAssets/AssetBundle");
    return root;
}

// The demo's splash picture as the bundle "splash/loading.data" in `bundleDir`.
inline void PackSplashBundle(const fs::path& bundleDir)
{
    tessary::pack::PackFolder(fs::path(TESSARY_SOURCE_DIR) / "examples/demo/splash",
        "splash/loading.data", bundleDir);
}

// One boot of a package in this process: the engine over the package's folders with `data`
// as the persistent folder, the start-up types registered and the first scene loaded.
class BootedWorld
{
public:
    BootedWorld(const fs::path& package, const fs::path& data)
    {
        tessary::ResetStartupState();
        auto pkg = tessary::GamePackage::Open(package);
        world = std::make_unique<engine::Engine>(pkg.EngineConfigFor(data));
        tessary::RegisterStartupComponentTypes();
        token = tessary::Launcher::launched().Add([this](tessary::Launcher&) { ++launches; });
        engine::SceneManager::LoadScene(pkg.firstScene());
    }
    ~BootedWorld()
    {
        tessary::Launcher::launched().Remove(token);
        world.reset();
        tessary::ResetStartupState();
    }

    // Steps until `launches` reaches `count` (true) or `maxFrames` ran (false).
    bool RunUntilLaunched(int count = 1, int maxFrames = 120)
    {
        for (int i = 0; i < maxFrames && launches < count; ++i)
            world->Step(1.0f / 60.0f);
        return launches >= count;
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            world->Step(1.0f / 60.0f);
    }

    std::unique_ptr<engine::Engine> world;
    int launches = 0;

private:
    engine::Event<tessary::Launcher&>::Token token = 0;
};

// Mutes the engine's stderr lines for a test; the lines still reach LogCapture.
struct QuietLog
{
    QuietLog() { engine::Debug::SetStderrEnabled(false); }
    ~QuietLog() { engine::Debug::SetStderrEnabled(true); }
};

} // namespace boottest
