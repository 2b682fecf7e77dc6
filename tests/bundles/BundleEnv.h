/*
 * Gives the bundle tests a common world: an engine over temporary folders, the paths where bundles
 * are looked for, and a clock that moves only when a test changes it. SetUp creates the folders
 * and the engine, then initialises the cache class and reads the two bundle folders from it, so
 * that order has to stay. Tests write bundles into localDir and packageDir and advance the engine
 * with Step.
 */
#pragma once
// A fresh engine over temporary folders, the framework's bundle state reset, a clock the
// test sets, and a component to run routines on.
#include <gtest/gtest.h>

#include "BundleTestUtil.h"
#include "Framework/Extension/UnityIOExtensionBundles.h"
#include "Framework/Extension/UnityIOExtensionCache.h"
#include "Framework/Singleton/SingletonManager.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

namespace bundletest {

struct Runner : engine::Component
{
};

class BundleEnv : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine::Debug::SetStderrEnabled(false);
        engine::EngineConfig config;
        config.persistentDataPath = dir.path() / "persistent";
        config.streamingAssetsPath = dir.path() / "streaming";
        std::filesystem::create_directories(config.persistentDataPath);
        std::filesystem::create_directories(config.streamingAssetsPath);
        world = std::make_unique<engine::Engine>(config);
        // The reset makes the next call initialise again, so paths of an earlier test's folders
        // are not kept.
        tessary::UnityIOExtensionCache::ResetClassState();
        tessary::UnityIOExtensionCache::EnsureClassInit();
        tessary::SingletonManager::ResetForTests();
        localDir = tessary::UnityIOExtensionCache::LocalAssetBundleDir;
        packageDir = tessary::UnityIOExtensionCache::PackageAssetBundleDir;
        using B = tessary::UnityIOExtensionBundles;
        B::ResetClassState();
        // Set after the reset above. It captures this, so it must not be called once the fixture
        // is gone.
        B::nowMillis = [this] { return now; };
        runner = engine::GameObject::Create("runner")->AddComponent<Runner>();
    }

    void TearDown() override
    {
        using B = tessary::UnityIOExtensionBundles;
        B::ResetClassState();
        runner.reset();
        world.reset();
        tessary::UnityIOExtensionCache::ResetClassState();
        tessary::SingletonManager::ResetForTests();
        engine::Debug::SetStderrEnabled(true);
    }

    void Step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            world->Step();
    }

    TempDir dir;
    std::unique_ptr<engine::Engine> world;
    std::shared_ptr<Runner> runner;
    std::filesystem::path localDir;
    std::filesystem::path packageDir;
    double now = 1'000'000;
};

} // namespace bundletest
