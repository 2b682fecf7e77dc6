#pragma once
// The Lua host: a component singleton that owns the one Lua state of the process.
//
//   auto host = XLuaManager::Instance();        // first call builds the state, runs Main.lua
//   lua::Table self = host->LoadScript(this, "UI/Login.lua", &injections, &injectionStrings);
//   lua::Table text = host->ExecuteScript(source, "chunk", this);
//   std::vector<lua::Ref> out = host->DoString("return 1, 2", "calc");
//   lua::Table cfg;  host->GetGlobal("NativeConfigManager", cfg);   // empty handle: missing
//   lua::State* L = host->GetLuaEnv();
//
// Creation (onInit, inside the first Instance()): the state is made, the native script
// library is initialised with it, the custom loader and the built-in modules "pb",
// "rapidjson" and "stagemap" are installed, and "Assets/LuaScripts/Main.lua" runs in the
// globals. An error there leaves the host registered but not loaded: the state is kept
// (never closed, so callables made from it stay safe) and the next Init builds a new one.
//
// Script lookup: a path turns into three candidates, asked of AssetBundleManager in order
// (the first that yields bytes wins, later ones are not asked):
//   Assets/LuaJit/<32|64>/<name>.lua.bytes, Assets/LuaScripts/<name>.lua.bytes,
//   Assets/LuaScripts/<name>.lua
// (".lua" is only added when the name does not already end in "lua"). `require` turns dots
// into slashes first; a module no candidate finds fails with the usual "module not found"
// message listing the candidates. Chunks are named after the path asked for (for `require`,
// the rewritten name); bytecode keeps the chunk name it was compiled with.
//
// package.loaders holds the preload loader (package.preload only) and the host's loader.
// The global `require` is the host's: LuaJIT's steps, results and messages, but it runs
// those two loaders in place instead of calling them (a loader that fails is still called,
// so its error comes from its own frame); loaders the scripts add are called as usual.
//
// Script files run once per path (until Dispose) when they return a table; instances share
// one metatable per file, or come from the class's "new" when the table has "__luaclass".
// Files returning anything else are not kept and run again at the next request.
//
// Errors: lookups whose bundle cannot load, missing scripts, compile and run errors throw
// (std::runtime_error, lua::Error) to the caller. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Framework/Singleton/MonoSingleton.h"
#include "engine/Event.h"
#include "lua/Lua.h"

namespace tessary {

struct Injection;
struct InjectionString;

class XLuaManager : public MonoSingleton<XLuaManager>
{
public:
    static constexpr const char* LUA_SCRIPT_PATH_BASE = "Assets/LuaScripts";
    static constexpr const char* LUA_JIT_PATH = "Assets/LuaJit";

    struct LuaFileTable
    {
        lua::Table luaTable;
        bool hasRet = false;     // the file returned a table
        bool isLuaClass = false; // that table (or its metatable chain) holds "__luaclass"
    };

    // Instance() on behalf of `requester` (a script-bound component reaching the host from one
    // of its handlers): when this call creates the host, created() names the requester.
    static std::shared_ptr<XLuaManager> InstanceFor(const engine::Object* requester);
    // Raised once per created host, after its entry script ran (or failed), with the object
    // on whose behalf it was created (null when not known).
    static engine::Event<const engine::Object*>& created();

    // Builds the state when it is missing (a failed start), then runs "Main.lua" again when
    // the host was disposed since it last ran. Does nothing otherwise.
    void Init() override;
    // Forgets the cached script files; the state, its globals and made instances stay.
    void Dispose() override;

    // The bytes of the first candidate of `filename` that exists, or nullopt. Throws
    // std::out_of_range for a name that ends right after "Assets/LuaScripts", and whatever
    // AssetBundleManager throws for a bundle that cannot be loaded.
    std::optional<std::string> getLuaScriptByte(const std::string& filename);
    // The same as a view into the script bundle's bytes (see
    // AssetBundleManager::FindLuaScriptBytes); what `require` loads from.
    std::optional<std::string_view> findScript(std::string_view filename);
    // `require`'s lookup: dots become slashes, written back into `filename` (the chunk name).
    std::optional<std::string> customLoader(std::string& filename);
    // The three candidates of `filename`, in the order they are asked for (for this process,
    // or for a 32-bit or 64-bit one). Throws std::out_of_range as getLuaScriptByte.
    std::vector<std::string> candidatePaths(const std::string& filename) const;
    static std::vector<std::string> CandidatePaths(const std::string& filename, bool is32CPU);

    // A new instance table of the script file at `luaPath` for `thisObject` (may be null),
    // or an empty handle when the file returned no table. Host keys: "luaPath",
    // "luaComponent", for a LuaBehaviour also "transform" and "gameObject", then the
    // injections (null lists are skipped). Throws when the file is missing or fails, or when
    // a class's "new" is missing or returns no table.
    lua::Table LoadScript(engine::Object* thisObject, const std::string& luaPath,
        const std::vector<Injection>* injections = nullptr,
        const std::vector<InjectionString>* injectionStrings = nullptr);

    // Runs a script file; with `isGlobal` its environment is the globals table. `thisObject`
    // is not used. Throws when the file is missing or fails.
    void ExecuteScript(const std::string& scriptName, bool isGlobal, const lua::Ref& thisObject = {});
    // An instance of script text (never cached): through the returned table's "new" when it
    // has one, else a fresh table whose own metatable indexes the returned table; only
    // "luaComponent" is set. Empty handle when the chunk returns no table.
    lua::Table ExecuteScript(const std::string& scriptText, const std::string& scriptName,
        engine::Object* thisObject);
    // A string literal would pick the bool overload above.
    void ExecuteScript(const std::string&, const char*) = delete;

    // Every result of the chunk.
    std::vector<lua::Ref> DoString(const std::string& scripteText, const std::string& scriptName);

    // The global `key` converted to TValue; TValue{} (an empty handle, nullopt...) when the
    // global is nil or there is no state. A value that does not convert throws lua::Error.
    template <class TKey, class TValue>
    void GetGlobal(const TKey& key, TValue& value) const
    {
        if (!luaEnv)
        {
            value = TValue{};
            return;
        }
        lua::Ref v = luaEnv->Globals().get<lua::Ref>(key);
        value = v.isNil() ? TValue{} : v.as<TValue>();
    }

    // The cached table of a script file (the class table, or the shared metatable whose
    // "__index" is what the file returned); empty when the file returned no table.
    lua::Table LoadLuaFile(const std::string& path);

    // Null before the state exists.
    lua::State* GetLuaEnv() const { return luaEnv.get(); }

    void ClearDelegateBridges();
    void TestHotFix() {}

    // The housekeeping tick: at most once per second of scaled game time.
    void Update() override;
    // Proxies of dead objects let go of them, so a script-held proxy of the host itself does
    // not keep the host, and with it the state, alive for ever.
    void OnObjectDestroyed() override;

    bool hasLoadedEnv() const { return hasLoadEnv; }
    bool hasLoadedMain() const { return hasLoadMain; }
    size_t cachedFileCount() const { return luaFileTableCache.size(); }

protected:
    void onInit() override;

private:
    void initLuaEnv();
    const LuaFileTable& getLuaFileTable(const std::string& luaPath, LuaFileTable& scratch);
    lua::Function loadFile(const std::string& path, bool isGlobal);

    std::unique_ptr<lua::State> luaEnv;
    float lastGCTime = 0;
    std::unordered_map<std::string, LuaFileTable> luaFileTableCache;
    bool hasLoadEnv = false;
    bool hasLoadMain = false;
    bool is32CPU = false;
    std::string pathScratch; // the candidate being asked for
    // States whose entry script failed: kept open for whatever still refers into them.
    std::vector<std::unique_ptr<lua::State>> retiredEnvs;

    static constexpr float GC_INTERVAL = 1.0f;
    static inline const engine::Object* s_requester = nullptr;
};

} // namespace tessary
