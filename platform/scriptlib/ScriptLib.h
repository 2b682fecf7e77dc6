#pragma once
// The game's native script library: the native side the scripts expect beside the framework.
//
// The Lua host calls Init when it creates its state, then registers the module openers in
// package.preload ("pb", "rapidjson", "stagemap"); the timer service calls Update once per
// frame. Counters record every call so tests can check the call sites. Main thread only
// (the counters may be read from any thread).
//
// Script interface of the modules:
//   rapidjson.encode(value [, {pretty = bool, sort_keys = bool}]) -> text, or raises
//   rapidjson.decode(text) -> value, or nil and a message
//   rapidjson.null, rapidjson.object(t), rapidjson.array(t): JSON null and type marks (decoded
//       tables carry the marks, so [] and {} survive a round trip); _NAME, _VERSION
//   pb.version, stagemap.version (texts); stagemap.frames() -> Update calls so far
#include <lua.hpp>

#include <cstdint>
#include <functional>
#include <string>

namespace scriptlib {

using LogCallback = std::function<void(const std::string& text)>;

// Initialisation entry: the new state, the persistent-data folder, the streaming folder, the
// reserved fourth argument (empty) and a log callback that the library writes its lines to.
// Returns 0. Calling it again for another state re-initialises the library for that state.
int Init(lua_State* L, const std::string& persistentDataPath,
    const std::string& streamingAssetsPath, const std::string& reserved, LogCallback log);

// Per-frame entry.
void Update();

// Module openers (lua_CFunctions for package.preload).
int OpenPb(lua_State* L);
int OpenRapidjson(lua_State* L);
int OpenStagemap(lua_State* L);

struct Counters
{
    int64_t inits = 0;
    int64_t updates = 0;
    int64_t pbOpens = 0;
    int64_t rapidjsonOpens = 0;
    int64_t stagemapOpens = 0;
    std::string persistentDataPath; // as given to the last Init
    std::string streamingAssetsPath;
    std::string reserved;
};
Counters GetCounters();
void ResetCounters();

} // namespace scriptlib
