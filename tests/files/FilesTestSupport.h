#pragma once
// Temporary folders, whole-file helpers, a shell runner and an engine with a routine runner.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "common/TestSupport.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

namespace files_test {

namespace fs = std::filesystem;

using test_support::Shell;
using test_support::TempDir;
using test_support::WriteFile;

struct Runner : engine::Component
{
};

// An engine over temporary folders, quiet on stderr, with one component to run routines on.
struct FilesEngine
{
    TempDir root;
    std::unique_ptr<engine::Engine> engine;
    std::shared_ptr<Runner> runner;

    FilesEngine()
    {
        engine::Debug::SetStderrEnabled(false);
        engine::EngineConfig config;
        config.persistentDataPath = root.path() / "persistent";
        config.scenesPath = root.path() / "scenes";
        fs::create_directories(config.persistentDataPath);
        fs::create_directories(config.scenesPath);
        engine = std::make_unique<engine::Engine>(config);
        runner = engine::GameObject::Create("runner")->AddComponent<Runner>();
    }
    ~FilesEngine()
    {
        runner.reset();
        engine.reset();
        engine::Debug::SetStderrEnabled(true);
    }

    // Steps frames until `done` or five seconds of wall-clock time.
    bool StepUntil(const std::function<bool()>& done)
    {
        return test_support::WaitUntil(done, std::chrono::seconds(5),
                                       std::chrono::microseconds(200), [this] { engine->Step(); });
    }
};

} // namespace files_test
