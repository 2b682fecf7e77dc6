#pragma once
// The framework's six logging functions over the engine log. Each writes its text, as
// given, as one line of its level: no prefix, no filter, no switch at run time.
//
// Log and LogFormat are information lines that framework code may leave in: their bodies
// are compiled only when the build defines DEBUG_LOG (CMake option TESSARY_DEBUG_LOG, on in
// Debug builds), so in other builds a C++ call does nothing. The scripts' Log and LogFormat
// always write: the binding calls ScriptLog / ScriptLogFormat for them.
//
// Values become text as the scripts print them: strings as they are, bools as "True" and
// "False", numbers in their shortest usual form, anything else through operator<<.
// Formats are composite formats: "{0}", "{1}", with an optional alignment "{0,8}" or
// "{0,-8}" and an optional format part "{0:F2}" that is accepted and ignored; "{{" and "}}"
// stand for braces. A malformed format, or an index past the values, throws
// std::invalid_argument and writes nothing. Callable from any thread.
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/Log.h"

namespace tessary {

template <typename T>
std::string ToLogText(const T& value)
{
    if constexpr (std::is_same_v<T, bool>)
        return value ? "True" : "False";
    else if constexpr (std::is_convertible_v<const T&, std::string_view>)
        return std::string(std::string_view(value));
    else if constexpr (std::is_null_pointer_v<T>)
        return "Null";
    else
    {
        std::ostringstream out;
        out << value;
        return out.str();
    }
}

class UnityEngineDebugExtension
{
public:
    template <typename T>
    static void Log(const T& message)
    {
#if defined(DEBUG_LOG)
        Write(engine::LogType::Log, ToLogText(message));
#else
        (void)message;
#endif
    }
    template <typename... Args>
    static void LogFormat(std::string_view format, const Args&... args)
    {
#if defined(DEBUG_LOG)
        Write(engine::LogType::Log, Format(format, {ToLogText(args)...}));
#else
        (void)format;
        ((void)args, ...);
#endif
    }

    template <typename T>
    static void LogWarning(const T& message)
    {
        Write(engine::LogType::Warning, ToLogText(message));
    }
    template <typename... Args>
    static void LogWarningFormat(std::string_view format, const Args&... args)
    {
        Write(engine::LogType::Warning, Format(format, {ToLogText(args)...}));
    }

    template <typename T>
    static void LogError(const T& message)
    {
        Write(engine::LogType::Error, ToLogText(message));
    }
    template <typename... Args>
    static void LogErrorFormat(std::string_view format, const Args&... args)
    {
        Write(engine::LogType::Error, Format(format, {ToLogText(args)...}));
    }

    // The script binding's entries (values already turned into text by the binding).
    static void ScriptLog(engine::LogType type, std::string_view message) { Write(type, message); }
    static void ScriptLogFormat(engine::LogType type, std::string_view format,
        const std::vector<std::string>& args)
    {
        Write(type, Format(format, args));
    }

    static std::string Format(std::string_view format, const std::vector<std::string>& args);

private:
    static void Write(engine::LogType type, std::string_view text);
};

} // namespace tessary
