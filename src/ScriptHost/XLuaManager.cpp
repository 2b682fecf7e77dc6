#include "ScriptHost/XLuaManager.h"

#include <cstring>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "Framework/Extension/AssetBundleManager.h"
#include "Framework/LuaBehaviour/LuaBehaviour.h"
#include "Framework/LuaBehaviour/LuaStateMachineBehaviour.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "scriptlib/ScriptLib.h"

namespace tessary {

namespace {

constexpr std::string_view kScriptBase = XLuaManager::LUA_SCRIPT_PATH_BASE;

// A script name split as the candidates use it (see the header).
struct ScriptName
{
    std::string_view name;
    std::string_view relative; // behind the base and its separator
    bool holdsBase = false;    // the name holds the base: the script candidates are the name
    bool addLua = false;       // ".lua" goes behind the name
};

ScriptName SplitScriptName(std::string_view filename)
{
    ScriptName n;
    n.name = filename;
    size_t i = filename.find(kScriptBase);
    if (i != std::string_view::npos)
    {
        // The separator behind the base is skipped along with it.
        size_t start = i + kScriptBase.size() + 1;
        if (start > filename.size())
            throw std::out_of_range("XLuaManager: no script name behind '" + std::string(kScriptBase) +
                "' in '" + std::string(filename) + "'");
        n.holdsBase = true;
        n.relative = filename.substr(start);
    }
    else
        n.relative = filename;
    // Base + "/" never ends in "lua" by itself, so the name alone decides.
    n.addLua = !filename.ends_with("lua");
    return n;
}

// Candidate `k` (0: bytecode, 1: script + ".bytes", 2: script) of `n`, written into `out`
// (one resize: the buffer keeps its room between calls).
void BuildCandidate(const ScriptName& n, int k, bool is32CPU, std::string& out)
{
    constexpr std::string_view kJit = XLuaManager::LUA_JIT_PATH;
    constexpr std::string_view kLua = ".lua";
    constexpr std::string_view kBytes = ".bytes";
    const std::string_view word = is32CPU ? "/32/" : "/64/";
    const std::string_view body = k == 0 ? n.relative : n.name;
    const bool base = k != 0 && !n.holdsBase;
    size_t size = (k == 0 ? kJit.size() + word.size() : 0) + (base ? kScriptBase.size() + 1 : 0) +
        body.size() + (n.addLua ? kLua.size() : 0) + (k != 2 ? kBytes.size() : 0);
    out.resize(size);
    char* at = out.data();
    auto put = [&at](std::string_view part) {
        if (!part.empty())
            std::memcpy(at, part.data(), part.size());
        at += part.size();
    };
    if (k == 0)
    {
        put(kJit);
        put(word);
    }
    if (base)
    {
        put(kScriptBase);
        put("/");
    }
    put(body);
    if (n.addLua)
        put(kLua);
    if (k != 2)
        put(kBytes);
}

// A buffer kept between calls and taken for the length of one: a call nested in another
// (a script run from a log hook) finds it empty and grows its own.
std::string Take(std::string& kept)
{
    std::string out = std::move(kept);
    kept.clear();
    return out;
}

std::string s_chunkName; // the loader's "@" + module path

// Instance keys that name engine objects are pushed as their own class, so scripts see the
// members of the most derived bound type.
void SetObject(const lua::Table& t, const char* key, engine::Object* o)
{
    if (!o)
        t.set(key, nullptr);
    else if (auto* lb = dynamic_cast<LuaBehaviour*>(o))
        t.set(key, lb);
    else if (auto* smb = dynamic_cast<LuaStateMachineBehaviour*>(o))
        t.set(key, smb);
    else if (auto* c = dynamic_cast<engine::Component*>(o))
        t.set(key, c);
    else if (auto* go = dynamic_cast<engine::GameObject*>(o))
        t.set(key, go);
    else
        t.set(key, o);
}

// The host loader's work for module `required`: pushes the loaded chunk (kChunk) or the
// not-found text that require gathers (kNotFound); or pushes nothing and gives the error to
// raise in `failure` (kFailed).
enum class Found
{
    kChunk,
    kNotFound,
    kFailed,
};

Found FindModule(lua_State* L, XLuaManager* host, const char* required, std::string& failure)
{
    try
    {
        std::string chunk = Take(s_chunkName);
        chunk.assign("@").append(required);
        for (size_t i = 1; i < chunk.size(); ++i)
            if (chunk[i] == '.')
                chunk[i] = '/';
        const std::string_view name = std::string_view(chunk).substr(1);
        std::optional<std::string_view> bytes = host->findScript(name);
        if (!bytes)
        {
            std::string tried = "\n\tno field package.preload['" + std::string(required) + "']";
            for (const std::string& path : host->candidatePaths(std::string(name)))
                tried += "\n\tno file '" + path + "'";
            lua_pushlstring(L, tried.data(), tried.size());
            s_chunkName = std::move(chunk);
            return Found::kNotFound;
        }
        if (luaL_loadbuffer(L, bytes->data(), bytes->size(), chunk.c_str()) == 0)
        {
            s_chunkName = std::move(chunk);
            return Found::kChunk;
        }
        failure = "error loading module '" + std::string(name) + "':\n\t" + lua_tostring(L, -1);
        lua_pop(L, 1);
    }
    catch (const std::exception& e)
    {
        failure = e.what();
    }
    return Found::kFailed;
}

// Marks a call of the host loader made by require to raise an error met while it ran the
// loader in place (argument 3), so the error comes from the loader's own frame.
char s_raiseMark;
void* RaiseMark()
{
    return &s_raiseMark;
}

// package.loaders entry: upvalue 1 is the host, which owns the state.
int CustomLoaderEntry(lua_State* L)
{
    // Lua errors are raised only after every C++ object of this frame is gone.
    if (lua_touserdata(L, 2) == RaiseMark())
    {
        lua_settop(L, 3);
        return lua_error(L);
    }
    auto* host = static_cast<XLuaManager*>(lua_touserdata(L, lua_upvalueindex(1)));
    // The name as a C string: it ends at an embedded NUL.
    const char* required = luaL_checkstring(L, 1);
    {
        std::string failure;
        if (FindModule(L, host, required, failure) != Found::kFailed)
            return 1;
        lua_pushlstring(L, failure.data(), failure.size());
    }
    return lua_error(L);
}

// package.loaders[1], as LuaJIT's own but without its search of every loaded library for
// embedded bytecode symbols on a miss (nothing here embeds any), and without its line of the
// not-found text, which the host loader writes when nothing finds the module. Its
// environment is the package table.
int PreloadLoader(lua_State* L)
{
    const char* name = luaL_checkstring(L, 1);
    lua_getfield(L, LUA_ENVIRONINDEX, "preload");
    if (!lua_istable(L, -1))
        luaL_error(L, LUA_QL("package.preload") " must be a table");
    lua_getfield(L, -1, name);
    return 1;
}

// require's upvalues; its environment is the package table, as LuaJIT's.
enum RequireUpvalue
{
    kPreloadLoader = 1,
    kHostLoader,
    kLoadedKey,  // "_LOADED"
    kLoadersKey, // "loaders"
    kPreloadKey, // "preload"
    kHost,
};

// What package.loaded holds for a module while it loads (a loop, or a load that failed).
char s_sentinel;
void* Sentinel()
{
    return &s_sentinel;
}

// Stack slots of require (as LuaJIT's): the name, package.loaded, what it held, the loaders,
// the gathered not-found texts, the current loader (then what it gave).
enum RequireSlot
{
    kName = 1,
    kLoaded,
    kHeld,
    kLoaders,
    kTexts,
    kLoader,
};

// PreloadLoader's result in place of the loader, when reading it needs no metamethod; false
// otherwise (nothing changed), and the loader is called.
bool PreloadInPlace(lua_State* L)
{
    if (lua_getmetatable(L, LUA_ENVIRONINDEX))
    {
        lua_settop(L, kLoader);
        return false;
    }
    lua_pushvalue(L, lua_upvalueindex(kPreloadKey));
    lua_rawget(L, LUA_ENVIRONINDEX);
    if (lua_type(L, kLoader + 1) != LUA_TTABLE || lua_getmetatable(L, kLoader + 1))
    {
        lua_settop(L, kLoader);
        return false;
    }
    lua_pushvalue(L, kName);
    lua_rawget(L, kLoader + 1);
    lua_replace(L, kLoader);
    lua_settop(L, kLoader);
    return true;
}

// The host loader's result in place of the loader; false when it was not found (its text
// is on the stack). Its errors are raised by a call of the loader.
bool HostLoaderInPlace(lua_State* L, const char* name)
{
    auto* host = static_cast<XLuaManager*>(lua_touserdata(L, lua_upvalueindex(kHost)));
    lua_settop(L, kTexts);
    {
        std::string failure;
        const Found found = FindModule(L, host, name, failure);
        if (found != Found::kFailed)
            return found == Found::kChunk;
        lua_pushvalue(L, lua_upvalueindex(kHostLoader));
        lua_pushvalue(L, kName);
        lua_pushlightuserdata(L, RaiseMark());
        lua_pushlstring(L, failure.data(), failure.size());
    }
    lua_call(L, 3, 1); // raises
    return false;
}

// LuaJIT's require, step for step, with the two loaders the host installs run in place
// rather than called (any other loader is called as before), and every lookup by the name
// on the stack rather than a new copy of it.
int RequireEntry(lua_State* L)
{
    size_t length = 0;
    const char* name = luaL_checklstring(L, kName, &length);
    lua_settop(L, kName);
    if (std::strlen(name) != length)
    {
        // LuaJIT looks modules up by the C string: up to an embedded NUL.
        lua_pushstring(L, name);
        lua_replace(L, kName);
        name = lua_tostring(L, kName);
    }
    lua_pushvalue(L, lua_upvalueindex(kLoadedKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_pushvalue(L, kName);
    lua_gettable(L, kLoaded);
    if (lua_toboolean(L, kHeld))
    {
        if (lua_touserdata(L, kHeld) == Sentinel())
            luaL_error(L, "loop or previous error loading module " LUA_QS, name);
        return 1;
    }
    lua_pushvalue(L, lua_upvalueindex(kLoadersKey));
    lua_gettable(L, LUA_ENVIRONINDEX);
    if (lua_type(L, kLoaders) != LUA_TTABLE)
        luaL_error(L, LUA_QL("package.loaders") " must be a table");
    lua_pushliteral(L, "");
    for (int i = 1;; ++i)
    {
        lua_rawgeti(L, kLoaders, i);
        int type;
        if (lua_rawequal(L, kLoader, lua_upvalueindex(kHostLoader)))
        {
            if (HostLoaderInPlace(L, name))
                break;
            type = LUA_TSTRING;
        }
        else
        {
            if (!lua_rawequal(L, kLoader, lua_upvalueindex(kPreloadLoader)) || !PreloadInPlace(L))
            {
                if (lua_type(L, kLoader) == LUA_TNIL)
                    luaL_error(L, "module " LUA_QS " not found:%s", name, lua_tostring(L, kTexts));
                lua_pushvalue(L, kName);
                lua_call(L, 1, 1);
            }
            type = lua_type(L, kLoader);
        }
        if (type == LUA_TFUNCTION)
            break;
        else if (type == LUA_TSTRING || type == LUA_TNUMBER)
            lua_concat(L, 2);
        else
            lua_settop(L, kTexts);
    }
    lua_pushvalue(L, kName);
    lua_pushlightuserdata(L, Sentinel());
    lua_settable(L, kLoaded); // _LOADED[name] = sentinel
    lua_pushvalue(L, kName);
    lua_call(L, 1, 1); // run the module
    if (lua_type(L, kLoader) != LUA_TNIL)
    {
        lua_pushvalue(L, kName);
        lua_pushvalue(L, kLoader);
        lua_settable(L, kLoaded); // _LOADED[name] = what it returned
    }
    lua_pushvalue(L, kName);
    lua_gettable(L, kLoaded);
    if (lua_touserdata(L, -1) == Sentinel()) // the module set no value
    {
        lua_pushboolean(L, 1);
        lua_pushvalue(L, kName);
        lua_pushvalue(L, -2);
        lua_settable(L, kLoaded); // _LOADED[name] = true
    }
    return 1;
}

lua::Table AsTable(const lua::Ref& r)
{
    return r.type() == LUA_TTABLE ? r.as<lua::Table>() : lua::Table();
}

} // namespace

void XLuaManager::onInit()
{
    try
    {
        initLuaEnv();
    }
    catch (...)
    {
        created().Raise(s_requester);
        throw;
    }
    created().Raise(s_requester);
}

std::shared_ptr<XLuaManager> XLuaManager::InstanceFor(const engine::Object* requester)
{
    struct Requesting
    {
        const engine::Object* previous;
        explicit Requesting(const engine::Object* r) : previous(std::exchange(s_requester, r)) {}
        ~Requesting() { s_requester = previous; }
    } requesting(requester);
    return Instance();
}

engine::Event<const engine::Object*>& XLuaManager::created()
{
    static engine::Event<const engine::Object*> event;
    return event;
}

void XLuaManager::initLuaEnv()
{
    is32CPU = sizeof(void*) == 4;
    hasLoadEnv = false;
    hasLoadMain = false;
    if (luaEnv)
        retiredEnvs.push_back(std::move(luaEnv));
    luaEnv = std::make_unique<lua::State>();
    lua_State* L = luaEnv->get();
    // The housekeeping tick visits the proxies of objects that died, not every proxy.
    engine::Object::SetDeathObserver(&lua::NoteDeath);
    lua::TrackDeaths(L);
    scriptlib::Init(L, engine::Application::persistentDataPath(),
        engine::Application::streamingAssetsPath(), "",
        [](const std::string& text) { engine::Debug::Log(text); });

    // package.loaders: the preload loader, then ours; require runs both in place.
    lua_getglobal(L, "package"); // [1] package
    lua_getfield(L, -1, "loaders");
    lua_pushcfunction(L, PreloadLoader);
    lua_pushvalue(L, -3);
    lua_setfenv(L, -2);
    lua_pushvalue(L, -1);
    lua_rawseti(L, -3, 1);
    lua_pushlightuserdata(L, this);
    lua_pushcclosure(L, CustomLoaderEntry, 1);
    lua_pushvalue(L, -1);
    lua_rawseti(L, -4, int(lua_objlen(L, -4)) + 1);
    lua_pushliteral(L, "_LOADED");
    lua_pushliteral(L, "loaders");
    lua_pushliteral(L, "preload");
    lua_pushlightuserdata(L, this);
    lua_pushcclosure(L, RequireEntry, kHost);
    lua_pushvalue(L, -3);
    lua_setfenv(L, -2);
    lua_setglobal(L, "require");
    lua_pop(L, 2);

    luaEnv->Preload("pb", scriptlib::OpenPb);
    luaEnv->Preload("rapidjson", scriptlib::OpenRapidjson);
    luaEnv->Preload("stagemap", scriptlib::OpenStagemap);

    luaFileTableCache.clear();
    ExecuteScript("Assets/LuaScripts/Main.lua", true);
    hasLoadEnv = true;
    hasLoadMain = true;
}

void XLuaManager::Init()
{
    if (!hasLoadEnv)
        initLuaEnv();
    if (!hasLoadMain)
    {
        ExecuteScript("Main.lua", true);
        hasLoadMain = true;
    }
}

void XLuaManager::Dispose()
{
    hasLoadMain = false;
    luaFileTableCache.clear();
}

std::vector<std::string> XLuaManager::candidatePaths(const std::string& filename) const
{
    return CandidatePaths(filename, is32CPU);
}

std::vector<std::string> XLuaManager::CandidatePaths(const std::string& filename, bool is32CPU)
{
    const ScriptName n = SplitScriptName(filename);
    std::vector<std::string> paths(3);
    for (int k = 0; k < 3; ++k)
        BuildCandidate(n, k, is32CPU, paths[size_t(k)]);
    return paths;
}

std::optional<std::string> XLuaManager::getLuaScriptByte(const std::string& filename)
{
    if (auto view = findScript(filename))
        return std::string(*view);
    return std::nullopt;
}

std::optional<std::string_view> XLuaManager::findScript(std::string_view filename)
{
    const ScriptName n = SplitScriptName(filename);
    auto bundles = AssetBundleManager::Instance();
    std::string path = Take(pathScratch);
    std::optional<std::string_view> found;
    for (int k = 0; k < 3 && !found; ++k)
    {
        BuildCandidate(n, k, is32CPU, path);
        found = bundles->FindLuaScriptBytes(path);
    }
    pathScratch = std::move(path);
    return found;
}

std::optional<std::string> XLuaManager::customLoader(std::string& filename)
{
    for (char& ch : filename)
        if (ch == '.')
            ch = '/';
    return getLuaScriptByte(filename);
}

lua::Function XLuaManager::loadFile(const std::string& path, bool isGlobal)
{
    if (!luaEnv)
        throw std::logic_error("XLuaManager: the Lua state does not exist");
    std::optional<std::string> bytes = getLuaScriptByte(path);
    if (!bytes)
        throw std::runtime_error("XLuaManager: cannot find the script '" + path + "'");
    if (!isGlobal)
        return luaEnv->Load(*bytes, path);
    lua::Table globals = luaEnv->Globals();
    return luaEnv->Load(*bytes, path, &globals);
}

void XLuaManager::ExecuteScript(const std::string& scriptName, bool isGlobal, const lua::Ref&)
{
    loadFile(scriptName, isGlobal).call();
}

const XLuaManager::LuaFileTable& XLuaManager::getLuaFileTable(const std::string& luaPath,
    LuaFileTable& scratch)
{
    if (auto it = luaFileTableCache.find(luaPath); it != luaFileTableCache.end())
        return it->second;
    std::vector<lua::Ref> results = loadFile(luaPath, false).callAll();
    lua::Table returned = results.empty() ? lua::Table() : AsTable(results[0]);
    if (returned.isNil())
    {
        scratch = LuaFileTable{};
        return scratch;
    }
    LuaFileTable record;
    record.hasRet = true;
    if (!returned.get<lua::Ref>("__luaclass").isNil())
    {
        record.isLuaClass = true;
        record.luaTable = std::move(returned);
    }
    else
    {
        record.luaTable = luaEnv->NewTable();
        record.luaTable.rawSet("__index", returned);
    }
    return luaFileTableCache.insert_or_assign(luaPath, std::move(record)).first->second;
}

lua::Table XLuaManager::LoadScript(engine::Object* thisObject, const std::string& luaPath,
    const std::vector<Injection>* injections, const std::vector<InjectionString>* injectionStrings)
{
    LuaFileTable scratch;
    const LuaFileTable& file = getLuaFileTable(luaPath, scratch);
    if (!file.hasRet)
        return {};
    lua::Table self;
    if (file.isLuaClass)
    {
        lua::Ref make = file.luaTable.get<lua::Ref>("new");
        if (make.type() != LUA_TFUNCTION)
            throw std::runtime_error("XLuaManager: the class of '" + luaPath + "' has no function 'new'");
        std::vector<lua::Ref> made = make.as<lua::Function>().callAll();
        self = made.empty() ? lua::Table() : AsTable(made[0]);
        if (self.isNil())
            throw std::runtime_error("XLuaManager: 'new' of the class of '" + luaPath + "' returned no table");
    }
    else
    {
        self = luaEnv->NewTable();
        self.setMetatable(file.luaTable);
    }
    self.set("luaPath", luaPath);
    SetObject(self, "luaComponent", thisObject);
    if (auto* behaviour = dynamic_cast<LuaBehaviour*>(thisObject))
    {
        SetObject(self, "transform", behaviour->transform());
        SetObject(self, "gameObject", behaviour->gameObject());
    }
    if (injections)
        for (const Injection& injection : *injections)
            SetObject(self, injection.name.c_str(), injection.obj.get());
    if (injectionStrings)
        for (const InjectionString& injection : *injectionStrings)
            self.set(injection.name, injection.value);
    return self;
}

lua::Table XLuaManager::ExecuteScript(const std::string& scriptText, const std::string& scriptName,
    engine::Object* thisObject)
{
    if (!luaEnv)
        throw std::logic_error("XLuaManager: the Lua state does not exist");
    std::vector<lua::Ref> results = luaEnv->Run(scriptText, scriptName);
    lua::Table returned = results.empty() ? lua::Table() : AsTable(results[0]);
    if (returned.isNil())
        return {};
    lua::Table self;
    lua::Ref make = returned.get<lua::Ref>("new");
    if (make.type() == LUA_TFUNCTION)
    {
        std::vector<lua::Ref> made = make.as<lua::Function>().callAll();
        self = made.empty() ? lua::Table() : AsTable(made[0]);
        if (self.isNil())
            throw std::runtime_error("XLuaManager: 'new' of '" + scriptName + "' returned no table");
    }
    else
    {
        self = luaEnv->NewTable();
        lua::Table meta = luaEnv->NewTable();
        meta.rawSet("__index", returned);
        self.setMetatable(meta);
    }
    SetObject(self, "luaComponent", thisObject);
    return self;
}

std::vector<lua::Ref> XLuaManager::DoString(const std::string& scripteText, const std::string& scriptName)
{
    if (!luaEnv)
        throw std::logic_error("XLuaManager: the Lua state does not exist");
    return luaEnv->Run(scripteText, scriptName);
}

lua::Table XLuaManager::LoadLuaFile(const std::string& path)
{
    LuaFileTable scratch;
    const LuaFileTable& file = getLuaFileTable(path, scratch);
    return file.hasRet ? file.luaTable : lua::Table();
}

void XLuaManager::ClearDelegateBridges()
{
    if (luaEnv)
        luaEnv->ClearDelegateBridges();
}

void XLuaManager::Update()
{
    if (!luaEnv || engine::Time::time() - lastGCTime <= GC_INTERVAL)
        return;
    luaEnv->Tick();
    lastGCTime = float(engine::Time::time());
}

void XLuaManager::OnObjectDestroyed()
{
    auto release = [](lua::State& state) {
        lua_gc(state.get(), LUA_GCCOLLECT, 0);
        state.Tick();
    };
    if (luaEnv)
        release(*luaEnv);
    for (auto& retired : retiredEnvs)
        release(*retired);
}

} // namespace tessary
