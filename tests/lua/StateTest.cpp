// States: require, chunks, environments, calls and the error boundary in both directions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "LuaFixture.h"

namespace {

// An empty tag type: lua::Class<Host> needs a C++ type to bind "Test.Host" to, and no instance is
// ever made.
struct Host
{
};
struct Probe
{
};

TEST_F(LuaTest, RequireSearchesPreloadThenLoadersInOrder)
{
    // Records which loader was asked for which name, so the order and the number of lookups can
    // both be checked.
    std::vector<std::string> asked;
    state->AddLoader([&](std::string& name) -> std::optional<std::string> {
        asked.push_back("first:" + name);
        return std::nullopt;
    });
    // The name arrives by reference and is rewritten in place. The rewritten text becomes the
    // chunk's source, "@UI/Panels/Login", while the chunk's own ... still receives the dotted name
    // that was required.
    state->AddLoader([&](std::string& name) -> std::optional<std::string> {
        asked.push_back("second:" + name);
        for (char& c : name)
            c = c == '.' ? '/' : c;
        return "return { name = ..., where = debug.getinfo(1, 'S').source }";
    });
    state->Preload("native.mod", [](lua_State* L) {
        lua_pushliteral(L, "preloaded");
        return 1;
    });
    Run(R"(
        local a = require('native.mod')
        local b = require('UI.Panels.Login')
        result = a .. '|' .. b.name .. '|' .. b.where .. '|' .. tostring(require('UI.Panels.Login') == b)
    )");
    EXPECT_EQ(Result<std::string>(), "preloaded|UI.Panels.Login|@UI/Panels/Login|true");
    // No entry for native.mod shows that the preload table answers before the loaders.
    // UI.Panels.Login is required twice but listed once per loader, because the second require is
    // served from the modules already loaded.
    EXPECT_EQ(asked, (std::vector<std::string>{"first:UI.Panels.Login", "second:UI.Panels.Login"}));
}

TEST_F(LuaTest, RequireNeverReadsTheFileSystem)
{
    // A module file and a C library name in the working folder must stay invisible.
    auto dir = std::filesystem::temp_directory_path() / ("lua-req-" + std::to_string(::getpid()));
    // The process id in the folder name keeps test processes running at the same time out of each
    // other's files.
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "evilmod.lua") << "result = 'loaded from disk' return true";
    auto old = std::filesystem::current_path();
    // Relative search patterns such as ./?.lua resolve against the working folder, so the test has
    // to move there. The old folder is restored before the checks, so a failing one cannot leave
    // later tests in a deleted folder.
    std::filesystem::current_path(dir);
    std::string msg = ErrorOf("require('evilmod')");
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
    EXPECT_NE(msg.find("module 'evilmod' not found"), std::string::npos) << msg;
    Run("result = package.path .. '|' .. package.cpath .. '|' .. #package.loaders");
    EXPECT_EQ(Result<std::string>(), "||1");
}

TEST_F(LuaTest, LoaderFailureAndSyntaxErrorsReachTheRequire)
{
    // "return {" stops inside a table constructor and fails to compile, which gives a message
    // placed at broken:1. Every other name throws a C++ exception, whose text must come out of
    // require as a Lua error.
    state->AddLoader([](std::string& name) -> std::optional<std::string> {
        if (name == "broken")
            return "return {";
        throw std::runtime_error("bundle lj64_core.data cannot be loaded");
    });
    EXPECT_NE(ErrorOf("require('broken')").find("broken:1:"), std::string::npos);
    EXPECT_NE(ErrorOf("require('other')").find("bundle lj64_core.data cannot be loaded"),
        std::string::npos);
}

TEST_F(LuaTest, ChunksFromTextAndBytecodeWithEnvironment)
{
    // Bytecode as scripts ship it: string.dump of a compiled chunk.
    Run("result = string.dump(loadstring('local a, b = ... return (a or 1) + (b or 2), x'))");
    std::string bytecode = Result<std::string>();
    // The signature check comes first: if string.dump gave anything else, the rest of the test
    // would not be exercising the bytecode path.
    ASSERT_EQ(bytecode.substr(0, 3), "\x1bLJ");
    lua::Table env = state->NewTable();
    env.set("x", 7);
    // No arguments are passed, so a and b are nil and the defaults give 1 + 2 = 3. The free name x
    // is looked up in env, which gives 7.
    auto results = state->Run(bytecode, "bc", &env);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].as<int>(), 3);
    EXPECT_EQ(results[1].as<int>(), 7);

    // Reuses the same environment, so this assignment replaces the 7 stored above with 5.
    lua::Function f = state->Load("x = 5 return ...", "Assets/LuaScripts/Main.lua", &env);
    auto [a, b] = f.call<std::tuple<int, std::string>>(1, "two");
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, "two");
    EXPECT_EQ(env.get<int>("x"), 5);
    EXPECT_TRUE(state->Get("x").isNil()) << "the chunk wrote into its environment, not the globals";
}

TEST_F(LuaTest, LuaErrorsBecomeExceptionsWithTraceback)
{
    try
    {
        state->Run("local function inner() error('deep trouble') end\ninner()",
            "Assets/LuaScripts/Main.lua");
        FAIL() << "no error";
    }
    catch (const lua::Error& e)
    {
        EXPECT_EQ(e.message(), "Assets/LuaScripts/Main.lua:1: deep trouble");
        EXPECT_NE(e.traceback().find("stack traceback:"), std::string::npos);
        EXPECT_NE(e.traceback().find("inner"), std::string::npos) << e.traceback();
    }
    EXPECT_THROW(state->Load("return +", "bad"), lua::Error);
    // The \x02 escape ends at the g, which is not a hex digit. The chunk therefore starts with the
    // bytecode signature and goes on with junk, and must be refused with an exception.
    EXPECT_THROW(state->Run("\x1bLJ\x02garbage", "bad"), lua::Error);
    // Error objects that are not strings still give a message.
    try
    {
        state->Run("error({code = 1})", "t");
    }
    catch (const lua::Error& e)
    {
        EXPECT_EQ(e.message(), "(error object is a table value)");
    }
}

TEST_F(LuaTest, CallResultsConvertOrThrow)
{
    Run("function pair() return 4, 'x', true end function none() end");
    auto f = state->Get<lua::Function>("pair");
    // Asking for one value takes the first of the three results and drops the others; callAll
    // below keeps them all.
    EXPECT_EQ(f.call<int>(), 4);
    EXPECT_EQ(
        (f.call<std::tuple<int, std::string, bool>>()), std::make_tuple(4, std::string("x"), true));
    EXPECT_EQ(f.callAll().size(), 3u);
    // A function that returns nothing reads as an empty optional instead of failing the
    // conversion.
    EXPECT_EQ(state->Get<lua::Function>("none").call<std::optional<int>>(), std::nullopt);
    try
    {
        // The second result is 'x', which is no number. Results are counted from 1 in the message,
        // hence #2.
        f.call<std::tuple<int, int>>();
        FAIL();
    }
    catch (const lua::Error& e)
    {
        EXPECT_STREQ(e.what(), "bad result #2 (number expected, got string)");
    }
}

// C++ code called from a script calls back into the script, which fails: the script's
// message travels out through both boundaries.
TEST_F(LuaTest, ErrorsCrossNestedBoundaries)
{
    // The callable handed in by the script fails inside f.call, so the exception starts in C++
    // code that Lua itself is calling.
    lua::Class<Host>(L(), "Test.Host").Static("Call", [](lua::Function f) {
        return f.call<int>();
    });
    std::string msg = ErrorOf(R"(
        Test.Host.Call(function() error('inner failure') end)
    )");
    EXPECT_NE(msg.find("test:2: inner failure"), std::string::npos) << msg;
    // A successful call straight after the failure shows that the state is still usable.
    Run("result = Test.Host.Call(function() return 42 end)");
    EXPECT_EQ(Result<int>(), 42);
}

TEST_F(LuaTest, TablesHonourMetatablesUnlessRaw)
{
    Run(R"(
        Base = { __luaclass = true, hello = 'hi' }
        Obj = setmetatable({}, { __index = Base })
        Trap = setmetatable({}, { __index = function() error('no way') end,
                                  __newindex = function(t, k, v) rawset(t, k, v * 2) end })
    )");
    auto obj = state->Get<lua::Table>("Obj");
    EXPECT_TRUE(obj.get<bool>("__luaclass"));
    // The field lives in Base and is reached through __index, so a raw read of Obj itself finds
    // nil.
    EXPECT_TRUE(obj.rawGet("__luaclass").isNil());
    EXPECT_EQ(obj.metatable().get<lua::Table>("__index"), state->Get<lua::Table>("Base"));

    auto trap = state->Get<lua::Table>("Trap");
    EXPECT_THROW(trap.get("missing"), lua::Error)
        << "a failing __index must not take the process down";
    // set goes through __newindex, which stores 21 * 2 = 42. rawSet below bypasses it, so its 1
    // stays 1.
    trap.set("n", 21);
    EXPECT_EQ(trap.rawGet<int>("n"), 42);
    trap.rawSet("m", 1);
    EXPECT_EQ(trap.rawGet<int>("m"), 1);

    lua::Table mt = state->NewTable();
    mt.set("__index", state->Get<lua::Table>("Base"));
    lua::Table inst = state->NewTable();
    inst.setMetatable(mt);
    EXPECT_EQ(inst.get<std::string>("hello"), "hi");
    // Passing an empty table handle removes the metatable, after which the inherited field is
    // gone.
    inst.setMetatable(lua::Table());
    EXPECT_TRUE(inst.get("hello").isNil());
}

TEST_F(LuaTest, TableHandlesHoldingNilRefuseAccessLikeEmptyOnes)
{
    // A missing global read as a table is a handle into the state that holds nil; reading or
    // writing through it used to hand nil to the raw table API.
    lua::Table missing = state->Get<lua::Table>("noSuchTable");
    ASSERT_TRUE(missing.isNil());
    // These expect std::logic_error, the same type a call through a handle of a closed state
    // gives, and not the lua::Error of a failing script.
    EXPECT_THROW(missing.get("k"), std::logic_error);
    EXPECT_THROW(missing.rawGet("k"), std::logic_error);
    EXPECT_THROW(missing.set("k", 1), std::logic_error);
    EXPECT_THROW(missing.rawSet("k", 1), std::logic_error);
    EXPECT_THROW(missing.setMetatable(state->NewTable()), std::logic_error);
    // Lua keeps one metatable for all nil values, so a setMetatable that got through would change
    // nil for the whole state.
    Run("result = getmetatable(nil) == nil");
    EXPECT_TRUE(Result<bool>()) << "nil must not get a metatable";
}

TEST(LuaRefTest, RefsReleaseWithTheirOwnerAndOutliveTheirState)
{
    // Declared outside the block so that both handles are still there after the state has closed.
    lua::Ref survivor;
    lua::Function callback;
    {
        lua::State state;
        // Counts are compared with this starting value, so references the new state already holds
        // do not matter.
        const auto base = state.stats().liveRefs;
        {
            lua::Table t = state.NewTable();
            lua::Table copy = t;
            lua::Ref moved = std::move(copy);
            // Three handles but two references: t has one, the copy made a second, and the move
            // handed that one on without adding another.
            EXPECT_EQ(state.stats().liveRefs, base + 2);
        }
        EXPECT_EQ(state.stats().liveRefs, base);
        survivor = state.NewTable();
        state.Run("function f() return 1 end", "t");
        callback = state.Get<lua::Function>("f");
    }
    // Closing the state detaches the handles left over: they read as nil, have no state, and a
    // call throws instead of reaching freed memory.
    EXPECT_TRUE(survivor.isNil());
    EXPECT_EQ(survivor.state(), nullptr);
    EXPECT_THROW(callback.call<int>(), std::logic_error);
}

TEST(LuaModuleTest, RegisteredModulesOpenInEveryNewState)
{
    // Static because the registered opener outlives this test and still increments the counter for
    // states created later.
    static int opened = 0;
    lua::RegisterModule("zz_test_module", [](lua_State* L) {
        ++opened;
        lua::Class<Probe>(L, "Native.ZzProbe").Constant("answer", 42);
    });
    lua::State a;
    lua::State b;
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(a.Run("return Native.ZzProbe.answer", "t")[0].as<int>(), 42);
    // With this option off, registered modules are not opened by the constructor, so the class is
    // missing until OpenModule is called by name.
    lua::State bare(lua::State::Options{false});
    EXPECT_TRUE(bare.Run("return Native.ZzProbe", "t")[0].isNil());
    EXPECT_TRUE(lua::OpenModule(bare, "zz_test_module"));
    EXPECT_FALSE(lua::OpenModule(bare, "no_such_module"));
    EXPECT_EQ(bare.Run("return Native.ZzProbe.answer", "t")[0].as<int>(), 42);
    auto names = lua::RegisteredModules();
    EXPECT_NE(std::find(names.begin(), names.end(), "zz_test_module"), names.end());

    lua::RegisterModule(
        "zz_failing_module", [](lua_State*) { throw std::runtime_error("bad opener"); });
    try
    {
        // The constructor runs the openers, so the exception leaves it and has to name the failing
        // module as well as carry the opener's own text.
        lua::State broken;
        FAIL();
    }
    catch (const lua::Error& e)
    {
        EXPECT_NE(std::string(e.what()).find("zz_failing_module"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("bad opener"), std::string::npos);
    }
    // Registering the name again replaces the throwing opener. Without this, every later state in
    // the process that opens the registered modules would fail to construct.
    lua::RegisterModule("zz_failing_module", [](lua_State*) {});
}

} // namespace
