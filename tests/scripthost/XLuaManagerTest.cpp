// The Lua host over script bundles written by the packer: candidate paths and their order,
// require, script files and their instance tables, script text, Init/Dispose, a failing entry
// script and the housekeeping tick.
#include "HostEnv.h"
#include "Framework/LuaBehaviour/Injection.h"
#include "engine/Application.h"
#include "engine/Time.h"

using namespace tessary;
using hosttest::HostEnv;

namespace {

struct CandidateCase
{
    std::string name;
    bool is32;
    std::vector<std::string> expected;
};

} // namespace

TEST(XLuaManagerPaths, CandidatesInLookupOrder)
{
    const std::vector<CandidateCase> cases = {
        {"Main.lua", false,
            {"Assets/LuaJit/64/Main.lua.bytes", "Assets/LuaScripts/Main.lua.bytes", "Assets/LuaScripts/Main.lua"}},
        {"Assets/LuaScripts/Main.lua", false,
            {"Assets/LuaJit/64/Main.lua.bytes", "Assets/LuaScripts/Main.lua.bytes", "Assets/LuaScripts/Main.lua"}},
        {"Framework/AppEvent/AppEvent", false,
            {"Assets/LuaJit/64/Framework/AppEvent/AppEvent.lua.bytes",
                "Assets/LuaScripts/Framework/AppEvent/AppEvent.lua.bytes",
                "Assets/LuaScripts/Framework/AppEvent/AppEvent.lua"}},
        {"Assets/LuaScripts/UI/Login.lua", true,
            {"Assets/LuaJit/32/UI/Login.lua.bytes", "Assets/LuaScripts/UI/Login.lua.bytes",
                "Assets/LuaScripts/UI/Login.lua"}},
        // Already ends in "lua": nothing is appended.
        {"UI/Panels/lua", false,
            {"Assets/LuaJit/64/UI/Panels/lua.bytes", "Assets/LuaScripts/UI/Panels/lua.bytes",
                "Assets/LuaScripts/UI/Panels/lua"}},
        // Text before the base stays in the script path only.
        {"x/Assets/LuaScripts/A.lua", false,
            {"Assets/LuaJit/64/A.lua.bytes", "x/Assets/LuaScripts/A.lua.bytes", "x/Assets/LuaScripts/A.lua"}},
        {"Assets/LuaScripts/", false,
            {"Assets/LuaJit/64/.lua.bytes", "Assets/LuaScripts/.lua.bytes", "Assets/LuaScripts/.lua"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XLuaManager::CandidatePaths(c.name, c.is32), c.expected) << c.name;

    EXPECT_THROW(XLuaManager::CandidatePaths("Assets/LuaScripts", false), std::out_of_range);
    EXPECT_THROW(XLuaManager::CandidatePaths("UI/Assets/LuaScripts", true), std::out_of_range);
}

TEST_F(HostEnv, CreationRunsTheEntryScriptWithTheNativeLibraryAndRegistersAfterBundles)
{
    Pack();
    auto host = Host();
    EXPECT_EQ(host->gameObject()->name(), "XLuaManager (Singleton)");
    EXPECT_TRUE(host->hasLoadedEnv());
    EXPECT_TRUE(host->hasLoadedMain());
    EXPECT_EQ(Eval<int>("mainRuns"), 1);
    // Packed bytecode is named as the loader names the module: root and ".lua" left off.
    EXPECT_EQ(Eval<std::string>("mainSource"), "@Main");

    auto counters = scriptlib::GetCounters();
    EXPECT_EQ(counters.inits, 1);
    EXPECT_EQ(counters.persistentDataPath, engine::Application::persistentDataPath());
    EXPECT_EQ(counters.streamingAssetsPath, engine::Application::streamingAssetsPath());
    EXPECT_EQ(counters.reserved, "");
    EXPECT_EQ(Eval<std::string>("type(require('rapidjson').encode)"), "function");
    EXPECT_EQ(Eval<std::string>("type(require('pb')) .. type(require('stagemap'))"), "tabletable");

    // The entry script's lookup made the bundle manager, which registered first.
    const auto& registered = SingletonManager::Instance()->singletons();
    ASSERT_EQ(registered.size(), 2u);
    EXPECT_TRUE(std::dynamic_pointer_cast<AssetBundleManager>(registered[0]));
    EXPECT_EQ(std::dynamic_pointer_cast<XLuaManager>(registered[1]), host);
    // The host's own lookups are in bundle mode.
    EXPECT_FALSE(AssetBundleManager::Instance()->editorMode);
}

TEST_F(HostEnv, TheFirstCandidateThatYieldsBytesWins)
{
    const std::string bc = Bytecode("return 'bytecode'");
    struct Case
    {
        std::map<std::string, std::string> copies;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {{{"assets/luajit/64/pick.lua.bytes", bc}, {"assets/luascripts/pick.lua.bytes", "return 'text'"},
             {"assets/luascripts/pick.lua", "return 'plain'"}},
            "bytecode"},
        {{{"assets/luascripts/pick.lua.bytes", "return 'text'"}, {"assets/luascripts/pick.lua", "return 'plain'"}},
            "text"},
        {{{"assets/luascripts/pick.lua", "return 'plain'"}}, "plain"},
        // Bytecode also serves under the text candidates.
        {{{"assets/luascripts/pick.lua", bc}}, "bytecode"},
    };
    for (size_t i = 0; i < cases.size(); ++i)
    {
        auto assets = cases[i].copies;
        assets["assets/luajit/64/main.lua.bytes"] = Bytecode("mainRuns = 1");
        PackBundle("lj64_core.data", assets);
        auto host = Host();
        EXPECT_EQ(Eval<std::string>("require 'pick'"), cases[i].expected) << "case " << i;
        EXPECT_EQ(host->getLuaScriptByte("pick").has_value(), true) << "case " << i;
        // Next case: a new host over the rewritten bundle.
        AssetBundleManager::Instance()->Dispose();
        engine::Object::DestroyImmediate(host->gameObjectPtr());
        engine::Object::DestroyImmediate(AssetBundleManager::Instance()->gameObjectPtr());
    }
}

TEST_F(HostEnv, LaterCandidatesAreNotAskedOnceOneHits)
{
    // "aModules_z/Assets/LuaScripts/Hit.lua": its bytecode candidate lives in lj64_core, its
    // two script candidates in lj64_2 (the name rule reads the 'z' behind "modules"). With
    // lj64_2 gone, asking a script candidate raises the bundle error.
    Script("Hit.lua", "return { hit = true }");
    Pack();
    std::filesystem::remove(packageDir / "lj64_2.data");
    auto host = Host();
    const std::string path = "aModules_z/Assets/LuaScripts/Hit.lua";
    EXPECT_EQ(host->candidatePaths(path)[0], "Assets/LuaJit/64/Hit.lua.bytes");
    lua::Table hit = host->LoadScript(nullptr, path);
    ASSERT_FALSE(hit.isNil());
    EXPECT_TRUE(hit.get<bool>("hit"));

    // Without the bytecode the lookup walks on, and the missing bundle's error reaches us.
    EXPECT_THROW(host->getLuaScriptByte("aModules_z/Assets/LuaScripts/Miss.lua"), std::runtime_error);
}

TEST_F(HostEnv, RequireRewritesTheNameAndReportsTheCandidatesItTried)
{
    Script("Framework/AppEvent/AppEvent.lua", "return debug.getinfo(1, 'S').source");
    Pack();
    // Bytecode carries the chunk name it was compiled with; the text copies show ours.
    AssetBundleManager::Instance()->is32CPU = true;
    Host();
    EXPECT_EQ(Eval<std::string>("require 'Framework.AppEvent.AppEvent'"), "@Framework/AppEvent/AppEvent");
    AssetBundleManager::Instance()->is32CPU = false;

    std::string message = Eval<std::string>("select(2, pcall(require, 'No.Such'))");
    EXPECT_NE(message.find("module 'No.Such' not found"), std::string::npos) << message;
    EXPECT_NE(message.find("no field package.preload['No.Such']"), std::string::npos) << message;
    EXPECT_NE(message.find("\n\tno file 'Assets/LuaJit/64/No/Such.lua.bytes'"
                           "\n\tno file 'Assets/LuaScripts/No/Such.lua.bytes'"
                           "\n\tno file 'Assets/LuaScripts/No/Such.lua'"),
        std::string::npos)
        << message;
    // Only the preload searcher and ours: nothing from the working folder.
    EXPECT_EQ(message.find("./"), std::string::npos) << message;
    EXPECT_EQ(Eval<int>("#package.loaders"), 2);

    // A name ending at the base fails with a clear error, not a crash.
    message = Eval<std::string>("select(2, pcall(require, 'Assets/LuaScripts'))");
    EXPECT_NE(message.find("no script name behind"), std::string::npos) << message;
}

// The host runs its two loaders inside require instead of calling them; everything a script
// sees of require stays LuaJIT's: order, caching, loops, messages and the loader's frame.
TEST_F(HostEnv, RequireKeepsItsRulesWithTheLoadersRunInPlace)
{
    Script("Mods/Plain.lua", "runs = (runs or 0) + 1 return { n = runs, arg = ... }");
    Script("Mods/Nil.lua", "nilRuns = (nilRuns or 0) + 1");
    Script("Mods/SetsItself.lua", "package.loaded[...] = 'self-set'");
    Script("Mods/Clears.lua", "package.loaded[...] = nil");
    Script("Mods/False.lua", "return false");
    Script("Mods/Loop.lua", "return require 'Mods.Loop'");
    Script("Mods/Fails.lua", "error('boom')");
    Script("Mods/Shadowed.lua", "return 'from the bundle'");
    Pack();
    Host();
    struct Case
    {
        const char* code; // a chunk body returning one string
        const char* expected;
    };
    const Case cases[] = {
        {"local a, b = require('Mods.Plain'), require('Mods.Plain') return a.n .. b.n .. a.arg .. tostring(a == b)",
            "11Mods.Plaintrue"},
        {"return tostring(require('Mods.Nil')) .. tostring(package.loaded['Mods.Nil']) .. nilRuns", "truetrue1"},
        {"return require('Mods.SetsItself')", "self-set"},
        {"return tostring(require('Mods.Clears')) .. tostring(require('Mods.False'))", "nilfalse"},
        {"return select(2, pcall(require, 'Mods.Loop'))", "loop or previous error loading module 'Mods.Loop'"},
        {"return select(2, pcall(require, 'Mods.Fails'))", "Mods/Fails:1: boom"},
        {"return select(2, pcall(require, 'Mods.Fails'))", "loop or previous error loading module 'Mods.Fails'"},
        // What package.loaded or package.preload hold wins over the bundles.
        {"package.loaded['Mods.Plain'] = 'kept' return require('Mods.Plain')", "kept"},
        {"package.preload['Mods.Shadowed'] = function(n) return 'preloaded ' .. n end "
         "return require('Mods.Shadowed')",
            "preloaded Mods.Shadowed"},
        // A preload table with a metatable is read through it.
        {"local p = package.preload "
         "package.preload = setmetatable({}, { __index = function(_, n) return function() return 'via ' .. n end end }) "
         "local m = require('Virtual') package.preload = p return m",
            "via Virtual"},
        {"local p = package.preload package.preload = 5 local _, e = pcall(require, 'X') package.preload = p return e",
            "'package.preload' must be a table"},
        {"local l = package.loaders package.loaders = 5 local _, e = pcall(require, 'X') package.loaders = l return e",
            "'package.loaders' must be a table"},
        // Loaders the scripts add are called, with the name, in their place.
        {"local l = package.loaders local seen = {} "
         "package.loaders = { function(n) seen[#seen + 1] = n return '\\n\\tnot first' end, l[1], l[2], "
         "function(n) if n == 'Extra' then return function() return 'extra' end end return '\\n\\tnot last' end } "
         "local m = require('Extra') local _, e = pcall(require, 'None') package.loaders = l "
         "return m .. '|' .. table.concat(seen, ',') .. '|' .. e",
            "extra|Extra,None|module 'None' not found:\n\tnot first\n\tno field package.preload['None']"
            "\n\tno file 'Assets/LuaJit/64/None.lua.bytes'\n\tno file 'Assets/LuaScripts/None.lua.bytes'"
            "\n\tno file 'Assets/LuaScripts/None.lua'\n\tnot last"},
        {"return select(2, pcall(require, 'No.Such'))",
            "module 'No.Such' not found:\n\tno field package.preload['No.Such']"
            "\n\tno file 'Assets/LuaJit/64/No/Such.lua.bytes'\n\tno file 'Assets/LuaScripts/No/Such.lua.bytes'"
            "\n\tno file 'Assets/LuaScripts/No/Such.lua'"},
        {"return type(require('pb')) .. type(require('rapidjson')) .. type(require('stagemap'))", "tabletabletable"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Host()->DoString(c.code, "case")[0].as<std::string>(), c.expected) << c.code;
    EXPECT_EQ(Eval<int>("runs"), 1);
    EXPECT_EQ(Eval<int>("#package.loaders"), 2);
}

TEST_F(HostEnv, AModuleThatFailsToLoadRaisesFromTheLoadersFrame)
{
    // A missing script bundle and a chunk that does not compile: the error comes from the
    // loader, called by require, as when require called every loader.
    PackBundle("lj64_core.data", {{"assets/luajit/64/main.lua.bytes", Bytecode("mainRuns = 1")},
                                     {"assets/luascripts/broken.lua", "return ("}});
    Host();
    for (const char* name : {"Broken", "Modules/X/Y"})
    {
        std::string trace = Eval<std::string>(std::string("select(2, xpcall(function() local m = require('") +
                                              name + "') return m end, debug.traceback))");
        const std::string expected = std::string(name) == "Broken"
            ? "error loading module 'Broken':\n\tBroken:1: unexpected symbol near '<eof>'\nstack traceback:\n\t[C]: at 0x"
            : "AssetBundleManager: cannot load the script bundle 'lj64_";
        EXPECT_EQ(trace.rfind(expected, 0), 0u) << trace;
        size_t loader = trace.find("\n\t[C]: at 0x");
        size_t require = trace.find("\n\t[C]: in function 'require'");
        ASSERT_NE(loader, std::string::npos) << trace;
        ASSERT_NE(require, std::string::npos) << trace;
        EXPECT_EQ(trace.find('\n', loader + 1), require) << "the loader's frame right above require's\n" << trace;
    }
}

TEST_F(HostEnv, OneFileRunsOnceForInstancesThatShareItsMetatable)
{
    Script("Shared.lua", "fileRuns = (fileRuns or 0) + 1\n"
                         "local M = {}\n"
                         "function M.hello(self) return 'hi ' .. self.luaPath end\n"
                         "return M\n");
    Pack();
    auto host = Host();
    auto a = engine::GameObject::Create("a");
    std::vector<Injection> injections = {{"target", a}, {"luaPath", nullptr}};
    std::vector<InjectionString> texts = {{"label", "one"}, {"label", "two"}};

    lua::Table first = host->LoadScript(a.get(), "Shared.lua");
    lua::Table second = host->LoadScript(nullptr, "Shared.lua", &injections, &texts);
    ASSERT_FALSE(first.isNil());
    ASSERT_FALSE(second.isNil());
    EXPECT_EQ(Eval<int>("fileRuns"), 1);
    EXPECT_FALSE(first == second);
    EXPECT_TRUE(first.metatable() == second.metatable());
    EXPECT_TRUE(first.metatable() == host->LoadLuaFile("Shared.lua"));
    EXPECT_EQ(first.get<std::string>("luaPath"), "Shared.lua");
    EXPECT_EQ(first.get<engine::GameObject*>("luaComponent"), a.get());
    EXPECT_EQ(first.get<lua::Function>("hello").call<std::string>(first), "hi Shared.lua");
    // Injections follow the host keys, in order: a later key replaces an earlier one.
    EXPECT_TRUE(second.rawGet<lua::Ref>("luaComponent").isNil());
    EXPECT_EQ(second.get<engine::GameObject*>("target"), a.get());
    EXPECT_TRUE(second.rawGet<lua::Ref>("luaPath").isNil());
    EXPECT_EQ(second.get<std::string>("label"), "two");

    // Dispose forgets the file: the next instance runs it again, with a new metatable.
    host->Dispose();
    EXPECT_EQ(host->cachedFileCount(), 0u);
    lua::Table third = host->LoadScript(nullptr, "Shared.lua");
    EXPECT_EQ(Eval<int>("fileRuns"), 2);
    EXPECT_FALSE(third.metatable() == first.metatable());
}

TEST_F(HostEnv, AFileReturningNoTableRunsAgainOnEveryCall)
{
    Script("Nil.lua", "nilRuns = (nilRuns or 0) + 1");
    Script("Number.lua", "numberRuns = (numberRuns or 0) + 1 return 5");
    Pack();
    auto host = Host();
    for (int i = 1; i <= 3; ++i)
    {
        EXPECT_TRUE(host->LoadScript(nullptr, "Nil.lua").isNil());
        EXPECT_TRUE(host->LoadLuaFile("Number.lua").isNil());
        EXPECT_EQ(Eval<int>("nilRuns"), i);
        EXPECT_EQ(Eval<int>("numberRuns"), i);
    }
    EXPECT_EQ(host->cachedFileCount(), 0u);
}

TEST_F(HostEnv, ClassFilesAreMadeThroughNewWithoutArguments)
{
    // "__luaclass" inherited through the class table's own metatable counts.
    Script("Unit.lua", "local Base = { __luaclass = true }\n"
                       "local Unit = setmetatable({}, { __index = Base })\n"
                       "Unit.__index = Unit\n"
                       "function Unit.new(...)\n"
                       "  newArgs = select('#', ...)\n"
                       "  return setmetatable({ made = true }, Unit)\n"
                       "end\n"
                       "return Unit\n");
    Script("NoNew.lua", "return { __luaclass = true }");
    Script("BadNew.lua", "return { __luaclass = true, new = function() return 3 end }");
    Pack();
    auto host = Host();
    lua::Table unit = host->LoadScript(nullptr, "Unit.lua");
    ASSERT_FALSE(unit.isNil());
    EXPECT_EQ(Eval<int>("newArgs"), 0);
    EXPECT_TRUE(unit.rawGet<bool>("made"));
    EXPECT_EQ(unit.get<std::string>("luaPath"), "Unit.lua");
    // For a class file, LoadLuaFile gives the class table itself.
    lua::Table cls = host->LoadLuaFile("Unit.lua");
    EXPECT_TRUE(unit.metatable() == cls);
    EXPECT_TRUE(cls.rawGet<lua::Ref>("new").type() == LUA_TFUNCTION);

    EXPECT_THROW(host->LoadScript(nullptr, "NoNew.lua"), std::runtime_error);
    EXPECT_THROW(host->LoadScript(nullptr, "BadNew.lua"), std::runtime_error);
}

TEST_F(HostEnv, MissingAndFailingScriptsRaiseToTheCaller)
{
    Script("Fails.lua", "error('broken on purpose')");
    Pack();
    auto host = Host();
    EXPECT_FALSE(host->getLuaScriptByte("Nowhere.lua"));
    EXPECT_THROW(host->LoadScript(nullptr, "Nowhere.lua"), std::runtime_error);
    EXPECT_THROW(host->LoadLuaFile("Nowhere.lua"), std::runtime_error);
    EXPECT_THROW(host->ExecuteScript("Nowhere.lua", true), std::runtime_error);
    try
    {
        host->LoadScript(nullptr, "Fails.lua");
        ADD_FAILURE() << "no error";
    }
    catch (const lua::Error& e)
    {
        EXPECT_NE(e.message().find("Fails:1: broken on purpose"), std::string::npos) << e.message();
    }
    EXPECT_THROW(host->DoString("return +", "syntax"), lua::Error);
}

TEST_F(HostEnv, ScriptTextMakesAFreshInstanceEveryCall)
{
    Pack();
    auto host = Host();
    auto owner = engine::GameObject::Create("owner");
    const std::string plain = "textRuns = (textRuns or 0) + 1 return { kind = 'plain' }";
    lua::Table a = host->ExecuteScript(plain, "plain", owner.get());
    lua::Table b = host->ExecuteScript(plain, "plain", nullptr);
    EXPECT_EQ(Eval<int>("textRuns"), 2);
    EXPECT_EQ(a.get<std::string>("kind"), "plain");
    EXPECT_FALSE(a.metatable() == b.metatable()); // one metatable per instance
    EXPECT_EQ(a.get<engine::GameObject*>("luaComponent"), owner.get());
    EXPECT_TRUE(a.rawGet<lua::Ref>("luaPath").isNil());

    const std::string withNew = "return { new = function(...) return { args = select('#', ...) } end }";
    lua::Table c = host->ExecuteScript(withNew, "cls", owner.get());
    EXPECT_EQ(c.rawGet<int>("args"), 0);
    EXPECT_TRUE(c.metatable().isNil());

    EXPECT_TRUE(host->ExecuteScript("return 1", "n", nullptr).isNil());
    EXPECT_THROW(host->ExecuteScript("return { new = function() end }", "x", nullptr), std::runtime_error);
    EXPECT_EQ(host->cachedFileCount(), 0u);

    auto results = host->DoString("return 1, 'two', nil", "multi");
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[1].as<std::string>(), "two");
    EXPECT_TRUE(results[2].isNil());
}

TEST_F(HostEnv, GetGlobalConvertsOrGivesTheDefault)
{
    Pack();
    auto host = Host();
    Run("answer = 42 config = { lang = 'ar' } name = 'x'");
    int answer = 0;
    host->GetGlobal(std::string("answer"), answer);
    EXPECT_EQ(answer, 42);
    lua::Table config;
    host->GetGlobal("config", config);
    EXPECT_EQ(config.get<std::string>("lang"), "ar");
    std::optional<std::string> missing = "stale";
    host->GetGlobal("missing", missing);
    EXPECT_FALSE(missing);
    lua::Table none = config;
    host->GetGlobal("missing", none);
    EXPECT_TRUE(none.isNil());
    EXPECT_THROW(host->GetGlobal("name", answer), lua::Error);
}

TEST_F(HostEnv, DisposeThenInitRunsTheEntryScriptOnceMoreInTheSameState)
{
    Pack();
    AssetBundleManager::Instance()->is32CPU = true; // text: the chunk name is ours
    auto host = Host();
    lua::State* state = host->GetLuaEnv();
    host->Init(); // the launcher's Init on a normal start does nothing
    EXPECT_EQ(Eval<int>("mainRuns"), 1);

    host->Dispose();
    EXPECT_FALSE(host->hasLoadedMain());
    host->Init();
    host->Init();
    EXPECT_EQ(Eval<int>("mainRuns"), 2);
    EXPECT_EQ(Eval<std::string>("mainSource"), "@Main.lua");
    EXPECT_EQ(host->GetLuaEnv(), state);
    EXPECT_EQ(scriptlib::GetCounters().inits, 1);

    // ClearSingletons reaches the host through the registry.
    SingletonManager::Instance()->ClearSingletons();
    host->Init();
    EXPECT_EQ(Eval<int>("mainRuns"), 3);
}

TEST_F(HostEnv, AFailedEntryScriptKeepsItsStateAndInitBuildsANewOne)
{
    Script("Main.lua", "keep = function() return 'old state' end\nerror('entry fails')");
    Pack();
    engine::LogCapture log;
    auto host = Host();
    EXPECT_TRUE(log.contains("entry fails"));
    EXPECT_FALSE(host->hasLoadedEnv());
    EXPECT_FALSE(host->hasLoadedMain());
    // Still stored and registered.
    EXPECT_EQ(XLuaManager::Instance(), host);
    EXPECT_EQ(SingletonManager::Instance()->singletons().size(), 2u);
    lua::State* first = host->GetLuaEnv();
    auto keep = first->Get<std::function<std::string()>>("keep");

    Script("Main.lua", "mainRuns = (mainRuns or 0) + 1");
    Pack();
    AssetBundleManager::Instance()->Dispose();
    host->Init();
    EXPECT_TRUE(host->hasLoadedEnv());
    EXPECT_NE(host->GetLuaEnv(), first);
    EXPECT_EQ(Eval<int>("mainRuns"), 1);
    EXPECT_EQ(scriptlib::GetCounters().inits, 2);
    // What came from the first state still works.
    EXPECT_EQ(keep(), "old state");
}

TEST_F(HostEnv, HousekeepingTicksOncePerSecondOfScaledTime)
{
    Pack();
    auto host = Host();
    auto ticks = [&] { return State().stats().ticks; };
    Step(2, 0.5f); // exactly 1.0 s: not more than the interval
    EXPECT_EQ(ticks(), 0);
    Step(1, 0.25f); // 1.25 s
    EXPECT_EQ(ticks(), 1);
    Step(4, 0.25f); // 2.25 s: 1.0 s since the tick
    EXPECT_EQ(ticks(), 1);
    Step(1, 0.25f); // 2.5 s
    EXPECT_EQ(ticks(), 2);

    engine::Time::set_timeScale(0);
    Step(600, 0.1f);
    EXPECT_EQ(ticks(), 2);
    engine::Time::set_timeScale(4);
    Step(1, 0.5f); // 2 s of game time at once
    EXPECT_EQ(ticks(), 3);
}

TEST_F(HostEnv, TextScriptsFromThe32BitBundlesServeTheSameWay)
{
    Script("Shared.lua", "return { where = debug.getinfo(1, 'S').source }");
    Pack();
    // The text copies sit in the lj32_* bundles under the second candidate.
    AssetBundleManager::Instance()->is32CPU = true;
    auto host = Host();
    EXPECT_EQ(Eval<int>("mainRuns"), 1);
    lua::Table t = host->LoadScript(nullptr, "Shared.lua");
    EXPECT_EQ(t.get<std::string>("where"), "@Shared.lua");
    auto bytes = host->getLuaScriptByte("Shared.lua");
    ASSERT_TRUE(bytes);
    EXPECT_NE(bytes->substr(0, 3), "\x1bLJ");
}

TEST_F(HostEnv, ScriptsReachTheHostUnderNative)
{
    Script("Shared.lua", "return { value = 7 }");
    Pack();
    Host();
    Run("local host = Native.XLuaManager.Instance\n"
        "inst = host:LoadScript(nil, 'Shared.lua', { { name = 'n', obj = nil } }, { { name = 's', value = 'v' } })\n"
        "same = host:LoadLuaFile('Shared.lua') == getmetatable(inst)\n"
        "local bytes, rewritten = host:customLoader('a.b.c')\n"
        "rewrittenName = rewritten\n"
        "results = host:DoString('return 1, 2', 'x')\n"
        "g = host:GetGlobal('mainRuns')\n"
        "text = host:ExecuteScript('return { k = 1 }', 'chunk', nil)\n"
        "host:ExecuteScript('Main.lua', true, nil)\n"
        "base = Native.XLuaManager.LUA_SCRIPT_PATH_BASE\n");
    EXPECT_EQ(Eval<int>("inst.value"), 7);
    EXPECT_EQ(Eval<std::string>("inst.s"), "v");
    EXPECT_TRUE(Eval<bool>("same"));
    EXPECT_EQ(Eval<std::string>("rewrittenName"), "a/b/c");
    EXPECT_EQ(Eval<int>("#results"), 2);
    EXPECT_EQ(Eval<int>("g"), 1);
    EXPECT_EQ(Eval<int>("text.k"), 1);
    EXPECT_EQ(Eval<int>("mainRuns"), 2);
    EXPECT_EQ(Eval<std::string>("base"), "Assets/LuaScripts");
}

TEST_F(HostEnv, NativeReentryPastAFixedDepthRaisesAndTheStateStaysUsable)
{
    Pack();
    Host();
    Run("host = Native.XLuaManager.Instance\n"
        "function viaDoString(n)\n"
        "  if n > 0 then host:DoString('viaDoString(' .. (n - 1) .. ')', 'r') end\n"
        "end\n"
        "function viaExecute(n)\n"
        "  if n > 0 then host:ExecuteScript('viaExecute(' .. (n - 1) .. ') return {}', 'r', nil) end\n"
        "  return {}\n"
        "end\n");
    for (const char* fn : {"viaDoString", "viaExecute"})
    {
        SCOPED_TRACE(fn);
        Run(std::string("ok, err = pcall(") + fn + ", 10000)");
        EXPECT_FALSE(Eval<bool>("ok"));
        EXPECT_NE(Eval<std::string>("tostring(err)").find("stack overflow (native re-entry)"),
            std::string::npos);
        // Shallow nesting still works, and so does the next call.
        Run(std::string("ok = pcall(") + fn + ", 50)");
        EXPECT_TRUE(Eval<bool>("ok"));
    }
    EXPECT_EQ(Eval<int>("1 + 1"), 2);
}
