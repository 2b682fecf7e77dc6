#pragma once
// Shared by the web request and download tests: temporary folders and a frame loop that
// runs until something happened.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "common/TestSupport.h"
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

using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

// Steps frames (1 ms apart) until `done` holds; false after `timeoutMs`.
inline bool StepUntil(engine::Engine& e, const std::function<bool()>& done, int timeoutMs = 10000)
{
    return test_support::WaitUntil(done, std::chrono::milliseconds(timeoutMs),
                                   std::chrono::milliseconds(1), [&e] { e.Step(); });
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
