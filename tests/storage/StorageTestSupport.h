#pragma once
// Temporary folders, whole-file helpers and an engine over temporary package folders.
#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "common/TestSupport.h"
#include "engine/Engine.h"

namespace storage_test {

namespace fs = std::filesystem;

using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

// Files may not grow past `bytes` while alive: writes beyond fail with EFBIG, even as root,
// which makes a failing write reproducible.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_saved{};
    void (*m_oldHandler)(int) = nullptr;
};

// An engine whose persistent-data, streaming and resource folders live in one temporary folder.
struct PackageEngine
{
    TempDir root;
    std::unique_ptr<engine::Engine> engine;

    PackageEngine()
    {
        engine::EngineConfig config;
        config.persistentDataPath = root.path() / "persistent";
        config.streamingAssetsPath = root.path() / "streaming";
        config.resourcesPath = root.path() / "resources";
        fs::create_directories(config.streamingAssetsPath);
        fs::create_directories(config.resourcesPath);
        engine = std::make_unique<engine::Engine>(config);
    }

    std::string persistent() const { return (root.path() / "persistent").string(); }

    void SetResource(const std::string& name, const std::string& text)
    {
        WriteFile(root.path() / "resources" / name, text);
    }

    // Steps frames until `done` or five seconds of wall-clock time.
    bool StepUntil(const std::function<bool()>& done)
    {
        return test_support::WaitUntil(done, std::chrono::seconds(5),
                                       std::chrono::milliseconds(1), [this] { engine->Step(); });
    }
};

} // namespace storage_test
