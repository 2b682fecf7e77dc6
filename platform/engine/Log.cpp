/*
 * Turns each log call into one LogLine that goes first to stderr and the live captures, under a
 * lock shared by the whole process, then to the engine's log-message event. The Debug shorthands
 * all funnel into Debug::Write, which raises the event only on the main thread with an engine
 * present. Captures register and unregister themselves, and each guards its own lines with a mutex
 * taken after the sink lock. Drawn rays take a separate path: they sit in per-engine state stamped
 * with a frame number.
 */
#include "engine/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "EngineImpl.h"

namespace engine {

namespace {

std::atomic<bool> g_stderr{true};

// Captures and the stderr writer share one lock so lines from several threads stay whole.
std::mutex& SinkMutex()
{
    // Built on first use, so logging from another file's static initializer finds the lock ready.
    static std::mutex m;
    return m;
}

std::vector<LogCapture*>& Captures()
{
    static std::vector<LogCapture*> v;
    return v;
}

// A log handler that logs must not raise the event again on the same thread.
thread_local bool t_raising = false;

} // namespace

std::string ExceptionMessage(const std::exception_ptr& error)
{
    try
    {
        // Rethrowing recovers the type behind the pointer. It must not be null: rethrowing a null
        // exception_ptr is undefined.
        std::rethrow_exception(error);
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    catch (...)
    {
        return "unknown exception";
    }
}

std::string CurrentExceptionMessage()
{
    return ExceptionMessage(std::current_exception());
}

const char* LogTypeName(LogType type)
{
    switch (type)
    {
    case LogType::Error: return "Error";
    case LogType::Assert: return "Assert";
    case LogType::Warning: return "Warning";
    case LogType::Log: return "Log";
    case LogType::Exception: return "Exception";
    }
    // Reached only by a value outside the enumerators, such as LogType(9).
    return "Log";
}

void Debug::Log(std::string_view message) { Write(LogType::Log, message); }
void Debug::LogWarning(std::string_view message) { Write(LogType::Warning, message); }
void Debug::LogError(std::string_view message) { Write(LogType::Error, message); }
void Debug::LogException(std::string_view message, std::string_view stackTrace)
{
    Write(LogType::Exception, message, stackTrace);
}

void Debug::SetStderrEnabled(bool on) { g_stderr = on; }

namespace {

// The rays of one frame; a ray drawn in a later frame starts the list over.
struct RayLog
{
    std::vector<DebugRay> rays;
    int frame = -1;
};

} // namespace

void Debug::DrawRay(Vector3 origin, Vector3 direction, Color color)
{
    auto& e = Engine::Current();
    auto& d = e.LayerState<RayLog>();
    int frame = e.impl().frameCount;
    if (d.frame != frame)
    {
        d.rays.clear();
        d.frame = frame;
    }
    d.rays.push_back({origin, direction, color});
}

std::vector<DebugRay> Debug::DrawnRays()
{
    auto& e = Engine::Current();
    auto& d = e.LayerState<RayLog>();
    // Old rays are cleared only by the next DrawRay. If frame 7 drew and frame 8 has not, the list
    // still holds frame 7's rays, so the stamp decides whether they count.
    return d.frame == e.impl().frameCount ? d.rays : std::vector<DebugRay>{};
}

void Debug::Write(LogType type, std::string_view message, std::string_view stackTrace)
{
    LogLine line{type, std::string(message), std::string(stackTrace)};
    {
        // This scope must end before the event is raised: a handler that logs takes the same
        // non-recursive lock again and would deadlock.
        std::lock_guard lock(SinkMutex());
        if (g_stderr)
        {
            std::string text = "[" + std::string(LogTypeName(type)) + "] " + line.message + "\n";
            if (!line.stackTrace.empty())
                text += line.stackTrace + "\n";
            std::fwrite(text.data(), 1, text.size(), stderr);
        }
        for (auto* c : Captures())
            c->add(line);
    }
    // IsMainThread first: only the main thread may look at the engine stack.
    if (t_raising || !MainThread::IsMainThread() || !Engine::HasCurrent())
        return;
    t_raising = true;
    auto& event = Engine::Current().impl().logMessage;
    event.RaiseGuarded(
        [](std::exception_ptr) {
            // Logging the handler's failure through the log would only recurse into it.
            std::lock_guard lock(SinkMutex());
            if (g_stderr)
                std::fputs("[Exception] a log-message handler threw\n", stderr);
        },
        line.message, line.stackTrace, line.type);
    t_raising = false;
}

LogCapture::LogCapture()
{
    std::lock_guard lock(SinkMutex());
    Captures().push_back(this);
}

LogCapture::~LogCapture()
{
    // Waits for a Write in progress on another thread, so no line is added to a capture that is
    // already gone.
    std::lock_guard lock(SinkMutex());
    std::erase(Captures(), this);
}

std::vector<LogLine> LogCapture::lines() const
{
    // Returns a copy, so the caller can walk it while other threads keep logging.
    std::lock_guard lock(m_mutex);
    return m_lines;
}

bool LogCapture::contains(std::string_view fragment) const
{
    std::lock_guard lock(m_mutex);
    return std::any_of(m_lines.begin(), m_lines.end(), [&](const LogLine& l) {
        return l.message.find(fragment) != std::string::npos ||
            l.stackTrace.find(fragment) != std::string::npos;
    });
}

size_t LogCapture::count(LogType type) const
{
    std::lock_guard lock(m_mutex);
    return std::count_if(m_lines.begin(), m_lines.end(),
        [&](const LogLine& l) { return l.type == type; });
}

void LogCapture::clear()
{
    std::lock_guard lock(m_mutex);
    m_lines.clear();
}

void LogCapture::add(const LogLine& line)
{
    // Runs with the sink lock held. The readers take only this mutex, so the two locks are never
    // taken in the opposite order.
    std::lock_guard lock(m_mutex);
    m_lines.push_back(line);
}

} // namespace engine
