/*
 * Keeps one process-wide record of how the library is used and serves the small pb and stagemap
 * modules. Init stores the paths and the log callback, Update and the openers bump atomic
 * counters, and GetCounters copies it all out. The counters need no lock; the texts and the
 * callback share one mutex.
 */
#include "scriptlib/ScriptLib.h"

#include <atomic>
#include <mutex>

namespace scriptlib {

namespace {

struct Library
{
    std::mutex mutex; // guards the texts and the callback
    std::atomic<int64_t> inits{0}, updates{0}, pbOpens{0}, rapidjsonOpens{0}, stagemapOpens{0};
    std::string persistentDataPath, streamingAssetsPath, reserved;
    LogCallback log;
};

// Built on first use, which C++ makes thread-safe for a local static.
Library& Lib()
{
    static Library lib;
    return lib;
}

void Log(const std::string& text)
{
    // The callback is copied under the lock and called after its release. A callback that calls
    // GetCounters would otherwise block on the mutex, which is not recursive.
    LogCallback log;
    {
        std::lock_guard lock(Lib().mutex);
        log = Lib().log;
    }
    if (log)
        log(text);
}

int Frames(lua_State* L)
{
    lua_pushnumber(L, lua_Number(Lib().updates.load()));
    return 1;
}

} // namespace

// A repeated call replaces the texts and the callback but leaves the counters running. L is only
// tested for null, for the log line.
int Init(lua_State* L, const std::string& persistentDataPath,
    const std::string& streamingAssetsPath, const std::string& reserved, LogCallback log)
{
    auto& lib = Lib();
    {
        std::lock_guard lock(lib.mutex);
        lib.persistentDataPath = persistentDataPath;
        lib.streamingAssetsPath = streamingAssetsPath;
        lib.reserved = reserved;
        lib.log = std::move(log);
    }
    ++lib.inits;
    Log("[scriptlib] init " + std::string(L ? "with a state" : "without a state") +
        ", persistent: " + persistentDataPath + ", streaming: " + streamingAssetsPath);
    return 0;
}

void Update()
{
    ++Lib().updates;
}

int OpenPb(lua_State* L)
{
    ++Lib().pbOpens;
    lua_createtable(L, 0, 2);
    lua_pushliteral(L, "pb");
    lua_setfield(L, -2, "_NAME");
    lua_pushliteral(L, "0.1.0");
    lua_setfield(L, -2, "version");
    return 1;
}

int OpenStagemap(lua_State* L)
{
    ++Lib().stagemapOpens;
    lua_createtable(L, 0, 3);
    lua_pushliteral(L, "stagemap");
    lua_setfield(L, -2, "_NAME");
    lua_pushliteral(L, "0.1.0");
    lua_setfield(L, -2, "version");
    lua_pushcfunction(L, Frames);
    lua_setfield(L, -2, "frames");
    return 1;
}

void CountRapidjsonOpen()
{
    ++Lib().rapidjsonOpens;
}

// Counters are read one by one without the lock, so an Update on another thread can fall between
// two reads; the three texts are copied together.
Counters GetCounters()
{
    auto& lib = Lib();
    Counters c;
    c.inits = lib.inits;
    c.updates = lib.updates;
    c.pbOpens = lib.pbOpens;
    c.rapidjsonOpens = lib.rapidjsonOpens;
    c.stagemapOpens = lib.stagemapOpens;
    std::lock_guard lock(lib.mutex);
    c.persistentDataPath = lib.persistentDataPath;
    c.streamingAssetsPath = lib.streamingAssetsPath;
    c.reserved = lib.reserved;
    return c;
}

// Also drops the log callback, so Log is silent until the next Init, and stagemap.frames() starts
// again from 0.
void ResetCounters()
{
    auto& lib = Lib();
    lib.inits = lib.updates = lib.pbOpens = lib.rapidjsonOpens = lib.stagemapOpens = 0;
    std::lock_guard lock(lib.mutex);
    lib.persistentDataPath.clear();
    lib.streamingAssetsPath.clear();
    lib.reserved.clear();
    lib.log = nullptr;
}

} // namespace scriptlib
