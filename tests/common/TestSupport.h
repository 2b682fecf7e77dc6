#pragma once
// Helpers every test area uses: a temporary folder, whole-file reads and writes, a shell runner
// and a bounded poll. Header-only and free of the engine, so benchmarks can use it too.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

namespace test_support {

namespace fs = std::filesystem;

// A fresh empty folder under the system's temporary folder, removed with everything in it.
class TempDir
{
public:
    explicit TempDir(const std::string& prefix = "tessary-test")
    {
        std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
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

// The whole file; empty when it cannot be read.
inline std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Replaces the file with `bytes`, making its folders first; false when the write failed.
inline bool WriteFile(const fs::path& path, const std::string& bytes)
{
    if (path.has_parent_path())
        fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

// Runs a shell command and returns its standard output; `status` receives pclose's result.
inline std::string Shell(const std::string& command, int* status = nullptr)
{
    std::FILE* p = popen(command.c_str(), "r");
    if (!p)
        throw std::runtime_error("popen failed");
    std::string out;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    int rc = pclose(p);
    if (status)
        *status = rc;
    return out;
}

// Polls until `done` holds, running `between` after each pause; false after `limit`. Work on
// other threads has no other signal.
inline bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit,
                      std::chrono::microseconds pause = std::chrono::milliseconds(1),
                      const std::function<void()>& between = {})
{
    auto until = std::chrono::steady_clock::now() + limit;
    while (!done())
    {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(pause);
        if (between)
            between();
    }
    return true;
}

} // namespace test_support
