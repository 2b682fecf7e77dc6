#pragma once
// The engine log. Every line goes to the sinks (stderr by default, as "[Warning] text",
// then the stack trace on its own lines when there is one) and to every LogCapture alive.
// Lines logged on the main thread also raise Application::logMessageReceived (a handler
// that logs does not raise it again). Safe to call from any thread.
#include <functional>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace engine {

// Numbering kept as the scripts know it.
enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

const char* LogTypeName(LogType type); // "Error", "Assert", "Warning", "Log", "Exception"

struct LogLine
{
    LogType type;
    std::string message;
    std::string stackTrace;
};

// A debug line drawn from `origin` along `direction` (Debug::DrawRay).
struct DebugRay
{
    Vector3 origin;
    Vector3 direction;
    Color color;
};

// The message of an exception: what() of a std::exception, "unknown exception" for anything
// else. The first form reads the exception being handled: call it inside a catch block.
std::string CurrentExceptionMessage();
std::string ExceptionMessage(const std::exception_ptr& error);

class Debug
{
public:
    static void Log(std::string_view message);
    static void LogWarning(std::string_view message);
    static void LogError(std::string_view message);
    static void LogException(std::string_view message, std::string_view stackTrace = {});
    static void Write(LogType type, std::string_view message, std::string_view stackTrace = {});

    // Lines are written to stderr unless this is off (tests may mute it).
    static void SetStderrEnabled(bool on);

    // Debug lines: nothing is drawn headless; the rays drawn during the current frame are
    // kept until the next frame begins. Main thread, with an engine.
    static void DrawRay(Vector3 origin, Vector3 direction, Color color = {1, 1, 1, 1});
    static std::vector<DebugRay> DrawnRays();
};

// Collects every log line while alive (for tests). Nesting is allowed.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> lines() const;
    bool contains(std::string_view fragment) const;
    size_t count(LogType type) const;
    void clear();

private:
    friend class Debug;
    void add(const LogLine& line);
    mutable std::mutex m_mutex;
    std::vector<LogLine> m_lines;
};

} // namespace engine
