#pragma once
// Shared by the web request and download tests: temporary folders and a frame loop that
// runs until something happened.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "engine/Engine.h"

namespace web_test {

namespace fs = std::filesystem;

// Requests to 127.0.0.1 must go there directly, whatever proxy the environment names.
inline void ClearProxyEnvironment()
{
    for (auto name :
         {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
        unsetenv(name);
}

class TempDir
{
public:
    TempDir()
    {
        std::string pattern = (fs::temp_directory_path() / "tessary-web-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
    }
    ~TempDir()
    {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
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
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Steps frames (1 ms apart) until `done` holds; false after `timeoutMs`.
inline bool StepUntil(engine::Engine& e, const std::function<bool()>& done, int timeoutMs = 10000)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > until)
            return false;
        e.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Steps frames for about `ms` milliseconds.
inline void StepFor(engine::Engine& e, int ms)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until)
    {
        e.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace web_test
