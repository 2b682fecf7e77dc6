#pragma once
// Temporary folders, whole-file helpers and an engine over temporary package folders.
#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "engine/Engine.h"

namespace storage_test {

namespace fs = std::filesystem;

class TempDir
{
public:
    TempDir()
    {
        std::string pattern = (fs::temp_directory_path() / "tessary-storage-XXXXXX").string();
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

inline std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void WriteFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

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
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            engine->Step();
        }
        return true;
    }
};

} // namespace storage_test
