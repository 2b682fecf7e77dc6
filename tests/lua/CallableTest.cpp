// Lua functions as C++ callables: identity, conversions, errors, lifetime.
#include <gtest/gtest.h>

#include <optional>

#include "LuaFixture.h"

namespace {

// A framework-style listener list that removes by callable identity.
struct Listeners
{
    std::vector<std::function<void(int)>> list;
    void Add(std::function<void(int)> f) { list.push_back(std::move(f)); }
    void Remove(const std::function<void(int)>& f)
    {
        std::erase_if(list, [&](auto& l) { return lua::SameCallable(l, f); });
    }
    void Raise(int v)
    {
        for (auto& l : std::vector(list))
            l(v);
    }
    std::function<int(int)> MakeDoubler()
    {
        return [](int x) { return 2 * x; };
    }
};

class CallableTest : public LuaTest
{
protected:
    void SetUp() override
    {
        LuaTest::SetUp();
        lua::Class<Listeners>(L(), "Test.Listeners")
            .Constructor<>()
            .Method("Add", &Listeners::Add)
            .Method("Remove", &Listeners::Remove)
            .Method("Raise", &Listeners::Raise)
            .Method("Count", [](const Listeners& l) { return int(l.list.size()); })
            .Method("MakeDoubler", &Listeners::MakeDoubler)
            .Method("Echo", [](Listeners&, std::function<void(int)> f) { return f; });
    }
};

TEST_F(CallableTest, RemoveFindsWhatAddStored)
{
    Run(R"(
        local l = Test.Listeners()
        local log = {}
        local function a(v) log[#log + 1] = 'a' .. v end
        local function b(v) log[#log + 1] = 'b' .. v end
        l:Add(a) l:Add(b) l:Add(a)
        l:Raise(1)
        l:Remove(a)
        l:Raise(2)
        result = table.concat(log, ',') .. '|' .. l:Count()
    )");
    EXPECT_EQ(Result<std::string>(), "a1,b1,a1,b2|1");
}

TEST_F(CallableTest, IdentitySurvivesClearingTheCache)
{
    Run("function cb(v) end function other(v) end");
    auto cb1 = state->Get<std::function<void(int)>>("cb");
    state->ClearDelegateBridges();
    auto cb2 = state->Get<std::function<void(int)>>("cb");
    auto other = state->Get<std::function<void(int)>>("other");
    EXPECT_TRUE(lua::SameCallable(cb1, cb2));
    EXPECT_FALSE(lua::SameCallable(cb1, other));
    EXPECT_FALSE(lua::SameCallable(cb1, std::function<void(int)>([](int) {})));
    EXPECT_TRUE(lua::SameCallable(std::function<void(int)>(), std::function<void(int)>()));
    // Without clearing, conversions share one bridge.
    auto cb3 = state->Get<std::function<void(int)>>("cb");
    EXPECT_EQ(state->stats().bridges, 3) << "cb1, cb2 (after the clear), other; cb3 reuses cb2's";
}

TEST_F(CallableTest, ConvertsBothWays)
{
    Run(R"(
        local l = Test.Listeners()
        local d = l:MakeDoubler()
        local f = function(v) end
        result = d(21) .. tostring(rawequal(l:Echo(f), f))
    )");
    EXPECT_EQ(Result<std::string>(), "42true");
    Run("function add(a, b) return a + b, 'sum' end");
    auto add = state->Get<std::function<std::tuple<int, std::string>(int, int)>>("add");
    EXPECT_EQ(add(2, 3), std::make_tuple(5, std::string("sum")));
}

TEST_F(CallableTest, ScriptErrorsThrowFromTheCallable)
{
    Run("function bad(v) error('callback failed: ' .. v) end");
    auto bad = state->Get<std::function<void(int)>>("bad");
    try
    {
        bad(3);
        FAIL();
    }
    catch (const lua::Error& e)
    {
        EXPECT_EQ(e.message(), "test:1: callback failed: 3");
        EXPECT_NE(e.traceback().find("test:1"), std::string::npos) << e.traceback();
    }
    EXPECT_EQ(lua_gettop(L()), 0);
}

TEST(CallableLifetimeTest, BridgesReleaseTheirFunctionAndFailAfterClose)
{
    std::function<int()> kept;
    {
        lua::State state;
        state.Run("function one() return 1 end", "t");
        {
            auto f = state.Get<std::function<int()>>("one");
            auto g = f;
            EXPECT_EQ(g(), 1);
            EXPECT_EQ(state.stats().bridges, 1);
        }
        EXPECT_EQ(state.stats().bridges, 0);
        kept = state.Get<std::function<int()>>("one");
    }
    EXPECT_THROW(kept(), std::runtime_error);
}

// A callback fired from C++ while a script coroutine is running reaches the script.
TEST_F(CallableTest, CallbacksFromInsideCoroutines)
{
    Run(R"(
        local l = Test.Listeners()
        local seen = {}
        l:Add(function(v) seen[#seen + 1] = v end)
        local co = coroutine.wrap(function()
            l:Raise(1)
            coroutine.yield()
            l:Raise(2)
        end)
        co() co()
        result = table.concat(seen, ',')
    )");
    EXPECT_EQ(Result<std::string>(), "1,2");
}


// Callbacks called from outside any binding call run with their traceback handler kept in
// place; other signatures and nested calls push it per call. Both must report failures
// alike, leave every stack as they found it, and work again after a failure.
TEST_F(CallableTest, KeptHandlerReportsAsThePushedOne)
{
    Run(R"(
        function deep(n) if n == 0 then error('deep failure') end return deep(n - 1) + 1 end
        function runtime(v) local t = nil return t.x + v end
        function tableError(v) error({code = v}) end
        function overflow(v) return overflow(v + 1) + 1 end
        function plain(v) error('plain: ' .. v, 2) end
        function good(v) return v + 1 end
    )");
    lua_State* thread = lua::detail::Data(L())->callThread;
    struct Outcome
    {
        std::string message, traceback;
    };
    auto outcome = [](auto& fn) {
        try
        {
            fn(7);
        }
        catch (const lua::Error& e)
        {
            return Outcome{e.message(), e.traceback()};
        }
        return Outcome{"no error", ""};
    };
    for (const char* name : {"deep", "runtime", "tableError", "overflow", "plain"})
    {
        SCOPED_TRACE(name);
        auto kept = state->Get<std::function<int(int)>>(name);               // handler kept
        auto pushed = state->Get<std::function<std::optional<int>(int)>>(name); // pushed
        Outcome a = outcome(kept), b = outcome(pushed);
        EXPECT_NE(a.message, "no error");
        EXPECT_EQ(a.message, b.message);
        EXPECT_EQ(a.traceback, b.traceback);
        EXPECT_EQ(lua_gettop(L()), 0);
        EXPECT_EQ(lua_gettop(thread), 1) << "only the handler stays on the call thread";
        EXPECT_EQ(state->Get<std::function<int(int)>>("good")(1), 2);
        EXPECT_EQ(lua_gettop(thread), 1);
    }
    auto bad = state->Get<std::function<std::string(int)>>("tableError");
    EXPECT_THROW(bad(1), lua::Error);
    auto notANumber = state->Get<std::function<int(int)>>("type");
    EXPECT_THROW(
        {
            try
            {
                notANumber(1);
            }
            catch (const lua::Error& e)
            {
                EXPECT_EQ(e.message(), "bad result #1 (number expected, got string)");
                throw;
            }
        },
        lua::Error);
    EXPECT_EQ(lua_gettop(thread), 1);
}

// A callback that calls into C++, which calls callbacks again: the inner ones nest on the
// running thread (their tracebacks show the outer frames), an inner failure surfaces from
// the outer call, and the next call starts clean. Scripts see the main thread's answers.
TEST_F(CallableTest, CallbacksReenteredThroughCpp)
{
    Run(R"(
        l = Test.Listeners()
        log = {}
        l:Add(function(v)
            log[#log + 1] = v .. ':' .. tostring(coroutine.running())
            if v < 0 then error('inner failed ' .. v) end
        end)
        function outer(v)
            l:Raise(v)
            local co = coroutine.create(function() return coroutine.running() end)
            local _, inside = coroutine.resume(co)
            log[#log + 1] = tostring(coroutine.running()) .. ',' .. tostring(inside == co)
            return v * 10
        end
        function recurse(n) if n == 0 then return 0 end return l:MakeDoubler()(recurse2(n - 1)) + 1 end
        function recurse2(n) return state_recurse(n) end
    )");
    auto outer = state->Get<std::function<int(int)>>("outer");
    EXPECT_EQ(outer(4), 40);
    try
    {
        outer(-1);
        ADD_FAILURE() << "no error";
    }
    catch (const lua::Error& e)
    {
        EXPECT_EQ(e.message(), "test:6: inner failed -1");
        EXPECT_NE(e.traceback().find("in function 'Raise'"), std::string::npos) << e.traceback();
        EXPECT_NE(e.traceback().find("test:9: in function"), std::string::npos) << e.traceback();
    }
    EXPECT_EQ(outer(5), 50);
    Run("result = table.concat(log, ' ')");
    EXPECT_EQ(Result<std::string>(), "4:nil nil,true -1:nil 5:nil nil,true");

    // C++ -> Lua -> C++ -> Lua, three deep, each level through a kept-handler callable.
    std::function<int(int)> recurse;
    state->Set("state_recurse", std::function<int(int)>([&](int n) { return recurse(n); }));
    recurse = state->Get<std::function<int(int)>>("recurse");
    EXPECT_EQ(recurse(3), 7); // 2 * (2 * (2 * 0 + 1) + 1) + 1
    EXPECT_EQ(lua_gettop(lua::detail::Data(L())->callThread), 1);
}

} // namespace
