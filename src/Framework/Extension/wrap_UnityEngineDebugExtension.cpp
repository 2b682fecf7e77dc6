// The scripts' logging functions take any value (printed as the scripts print it) and, for
// the *Format forms, a composite format followed by its values.
#include "Framework/Extension/UnityEngineDebugExtension.h"
#include "lua/BindEngine.h"

namespace {

using engine::LogType;
using tessary::UnityEngineDebugExtension;

template <LogType kType>
void LogAny(lua::Varargs args)
{
    UnityEngineDebugExtension::ScriptLog(kType, lua::LogText(args.state(), args.index(0)));
}

template <LogType kType>
void LogFormat(const std::string& format, lua::Varargs args)
{
    std::vector<std::string> values;
    for (int i = 0; i < args.size(); ++i)
        values.push_back(lua::LogText(args.state(), args.index(i)));
    UnityEngineDebugExtension::ScriptLogFormat(kType, format, values);
}

} // namespace

LUA_BINDINGS(UnityEngineDebugExtension)
{
    lua::Class<UnityEngineDebugExtension>(L, "Native.UnityEngineDebugExtension")
        .Static("Log", &LogAny<LogType::Log>)
        .Static("LogWarning", &LogAny<LogType::Warning>)
        .Static("LogError", &LogAny<LogType::Error>)
        .Static("LogFormat", &LogFormat<LogType::Log>)
        .Static("LogWarningFormat", &LogFormat<LogType::Warning>)
        .Static("LogErrorFormat", &LogFormat<LogType::Error>);
}
