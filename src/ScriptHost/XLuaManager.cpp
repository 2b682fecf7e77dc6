#include "ScriptHost/XLuaManager.h"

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

// Candidate `k` (0: bytecode, 1: script + ".bytes", 2: script) of `n`, written into `out`.
void BuildCandidate(const ScriptName& n, int k, bool is32CPU, std::string& out)
{
    out.clear();
    if (k == 0)
    {
        out.append(XLuaManager::LUA_JIT_PATH);
        out.append(is32CPU ? "/32/" : "/64/");
        out.append(n.relative);
    }
    else
    {
        if (!n.holdsBase)
        {
            out.append(kScriptBase);
            out.push_back('/');
        }
        out.append(n.name);
    }
    if (n.addLua)
        out.append(".lua");
    if (k != 2)
        out.append(".bytes");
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

// package.loaders entry: upvalue 1 is the host, which owns the state.
int CustomLoaderEntry(lua_State* L)
{
    auto* host = static_cast<XLuaManager*>(lua_touserdata(L, lua_upvalueindex(1)));
    // Lua errors are raised only after every C++ object of this frame is gone.
    {
        // The name as a C string: it ends at an embedded NUL.
        const char* required = luaL_checkstring(L, 1);
        std::string failure;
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
                return 1;
            }
            if (luaL_loadbuffer(L, bytes->data(), bytes->size(), chunk.c_str()) == 0)
            {
                s_chunkName = std::move(chunk);
                return 1;
            }
            failure = "error loading module '" + std::string(name) + "':\n\t" + lua_tostring(L, -1);
            lua_pop(L, 1);
        }
        catch (const std::exception& e)
        {
            failure = e.what();
        }
        lua_pushlstring(L, failure.data(), failure.size());
    }
    return lua_error(L);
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

    lua_getglobal(L, "package");
    lua_getfield(L, -1, "loaders");
    lua_pushlightuserdata(L, this);
    lua_pushcclosure(L, CustomLoaderEntry, 1);
    lua_rawseti(L, -2, int(lua_objlen(L, -2)) + 1);
    lua_pop(L, 2);
    // package.preload is read first, as before, but without LuaJIT's search of every loaded
    // library for embedded bytecode symbols on each miss (nothing here embeds any, and the
    // search made every module lookup pay for it), and without building its line of the
    // not-found message for modules that our loader then finds.
    luaEnv->Run(R"(
        package.loaders[1] = function(name)
            local preload = package.preload
            if type(preload) ~= "table" then error("'package.preload' must be a table", 0) end
            return preload[name] -- on a miss our loader's message starts with this one's line
        end
    )", "=loaders");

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
