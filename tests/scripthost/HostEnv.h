#pragma once
// A fresh engine over temporary folders, the framework's bundle and singleton state reset, a
// folder of Lua scripts that Pack() turns into the package's script bundles with the real
// packer, and helpers to reach the host's state.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "Framework/Extension/AssetBundleManager.h"
#include "Framework/Extension/UnityIOExtensionBundles.h"
#include "Framework/Extension/UnityIOExtensionCache.h"
#include "Framework/Singleton/SingletonManager.h"
#include "Framework/Utils/ApplicationUtil.h"
#include "Pack.h"
#include "ScriptHost/XLuaManager.h"
#include "common/TestSupport.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "scriptlib/ScriptLib.h"

namespace hosttest {

namespace fs = std::filesystem;

using test_support::TempDir;
using test_support::WriteFile;

class HostEnv : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine::Debug::SetStderrEnabled(false);
        tessary::ApplicationUtil::ApplicationDestroy = false;
        engine::EngineConfig config;
        config.persistentDataPath = dir.path() / "persistent";
        config.streamingAssetsPath = dir.path() / "streaming";
        config.scenesPath = dir.path() / "scenes";
        config.maximumDeltaTime = 10; // steps of whole seconds
        fs::create_directories(config.persistentDataPath);
        fs::create_directories(config.streamingAssetsPath);
        world = std::make_unique<engine::Engine>(config);
        tessary::UnityIOExtensionCache::ResetClassState();
        tessary::UnityIOExtensionCache::EnsureClassInit();
        tessary::UnityIOExtensionBundles::ResetClassState();
        tessary::SingletonManager::ResetForTests();
        scriptlib::ResetCounters();
        packageDir = tessary::UnityIOExtensionCache::PackageAssetBundleDir;
        scripts = dir.path() / "LuaScripts";
        Script("Main.lua", "mainRuns = (mainRuns or 0) + 1\n"
                           "mainSource = debug.getinfo(1, 'S').source\n");
    }

    void TearDown() override
    {
        if (auto host = engine::FindObjectOfType<tessary::XLuaManager>(); host && host->GetLuaEnv())
            EXPECT_EQ(lua_gettop(host->GetLuaEnv()->get()), 0) << "unbalanced Lua stack";
        tessary::ApplicationUtil::ApplicationDestroy = false;
        world.reset();
        tessary::UnityIOExtensionBundles::ResetClassState();
        tessary::UnityIOExtensionCache::ResetClassState();
        tessary::SingletonManager::ResetForTests();
        engine::Debug::SetStderrEnabled(true);
    }

    // A script under Assets/LuaScripts (as `rel`), packed by the next Pack().
    void Script(const std::string& rel, const std::string& text) { WriteFile(scripts / rel, text); }
    // The script bundles of both word sizes: bytecode in lj64_*, text in lj32_*.
    void Pack() { tessary::pack::PackScripts(scripts, packageDir); }
    // One bundle of the given assets (lower-case names as the loader asks for them), written
    // with the packer's `pack bundle` over the package folder's copy of that bundle.
    void PackBundle(const std::string& bundleName, const std::map<std::string, std::string>& assets)
    {
        fs::path stage = dir.path() / ("stage-" + std::to_string(++stages));
        for (auto& [name, bytes] : assets)
            WriteFile(stage / name, bytes);
        tessary::pack::PackFolder(stage, bundleName, packageDir);
    }
    static std::string Bytecode(const std::string& source, const std::string& chunk = "=bc")
    {
        return tessary::pack::CompileLua(source, chunk);
    }

    std::shared_ptr<tessary::XLuaManager> Host() { return tessary::XLuaManager::Instance(); }
    lua::State& State() { return *Host()->GetLuaEnv(); }

    // The first result of `code` (a chunk of the host's state) as T.
    template <class T>
    T Eval(const std::string& code)
    {
        auto results = Host()->DoString("return " + code, "eval");
        return results.empty() ? T{} : results[0].as<T>();
    }
    void Run(const std::string& code) { Host()->DoString(code, "run"); }

    void Step(int frames = 1, float dt = 1.0f / 60.0f)
    {
        for (int i = 0; i < frames; ++i)
            world->Step(dt);
    }

    TempDir dir;
    std::unique_ptr<engine::Engine> world;
    fs::path packageDir;
    fs::path scripts;
    int stages = 0;
};

} // namespace hosttest
