#pragma once
// Temporary folders, whole-file helpers, a shell runner and an engine with a routine runner.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

namespace files_test {

namespace fs = std::filesystem;

class TempDir
{
public:
    TempDir()
    {
        std::string pattern = (fs::temp_directory_path() / "tessary-files-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
    }
    ~TempDir()
    {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    const fs::path& path() const { return m_path; }
    std::string operator/(const std::string& rel) const { return (m_path / rel).string(); }

private:
    fs::path m_path;
};

inline void WriteFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Runs a shell command and returns its standard output.
inline std::string Shell(const std::string& command)
{
    std::FILE* p = popen(command.c_str(), "r");
    if (!p)
        throw std::runtime_error("popen failed");
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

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
    template <class F>
    bool StepUntil(F done)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            engine->Step();
        }
        return true;
    }
};

} // namespace files_test
