// Crossing costs of the binding layer, each beside its floor: the same work done by a
// hand-written binding in the same state (class metatable with __index = its method table,
// receivers checked with luaL_checkudata, returned objects looked up in a weak identity
// table) or by a bare lua_pcall with its traceback handler already on the stack. Every
// benchmark times its floor and its bound variant in the same iterations, so any
// --benchmark_filter runs alone; "x_floor" is ours / floor.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "lua/Lua.h"

namespace {

struct Counter
{
    int value = 0;
    int Add(int n) { return value += n; }
    int get() const { return value; }
    static int Twice(int n) { return 2 * n; }
};

struct Item
{
    int id = 0;
};

std::shared_ptr<Item> g_item = std::make_shared<Item>();



constexpr int kCallsPerIteration = 1000;

// --- the floors: plain C API bindings of the same operations ------------------------------

const char* const kRawCounter = "bench.RawCounter";

int RawAdd(lua_State* L)
{
    auto* c = static_cast<Counter*>(luaL_checkudata(L, 1, kRawCounter));
    int n = int(luaL_checknumber(L, 2));
    lua_pushnumber(L, c->Add(n));
    return 1;
}

int RawTwice(lua_State* L)
{
    lua_pushnumber(L, Counter::Twice(int(luaL_checknumber(L, 1))));
    return 1;
}

int RawGetValue(lua_State* L)
{
    auto* c = static_cast<Counter*>(luaL_checkudata(L, 1, kRawCounter));
    lua_pushnumber(L, c->get());
    return 1;
}

int g_rawCacheRef = LUA_NOREF;

// The one item's proxy, looked up by address in a weak-valued identity table.
int RawGetItem(lua_State* L)
{
    luaL_checkudata(L, 1, kRawCounter);
    lua_rawgeti(L, LUA_REGISTRYINDEX, g_rawCacheRef);
    lua_pushlightuserdata(L, g_item.get());
    lua_rawget(L, -2);
    return 1;
}

void InstallFloor(lua_State* L)
{
    new (lua_newuserdata(L, sizeof(Counter))) Counter();
    luaL_newmetatable(L, kRawCounter);
    lua_newtable(L);
    lua_pushcfunction(L, RawAdd);
    lua_setfield(L, -2, "Add");
    lua_pushcfunction(L, RawGetValue);
    lua_setfield(L, -2, "GetValue");
    lua_pushcfunction(L, RawGetItem);
    lua_setfield(L, -2, "GetItem");
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);
    lua_setglobal(L, "raw");
    lua_pushcfunction(L, RawTwice);
    lua_setglobal(L, "rawTwice");
    lua_newtable(L); // identity table: weak values
    lua_createtable(L, 0, 1);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_pushlightuserdata(L, g_item.get());
    lua_newuserdata(L, sizeof(void*));
    lua_pushvalue(L, -1);
    lua_setglobal(L, "rawItem"); // kept alive, as the bound side keeps its proxy
    lua_rawset(L, -3);
    g_rawCacheRef = luaL_ref(L, LUA_REGISTRYINDEX);
}

void InstallBound(lua::State& state)
{
    lua::Class<Item>(state, "Bench.Item").Field("id", &Item::id);
    lua::Class<Counter>(state, "Bench.Counter")
        .Constructor<>()
        .Method("Add", &Counter::Add)
        .Property("value", &Counter::get)
        .Method("GetItem", [](Counter&) -> const std::shared_ptr<Item>& { return g_item; })
        .Static("Twice", &Counter::Twice);
    state.Run("bound = Bench.Counter() Twice = Bench.Counter.Twice boundItem = bound:GetItem()", "setup");
}

struct Fixture
{
    Fixture()
    {
        InstallFloor(state);
        InstallBound(state);
    }
    lua::State state;
};

Fixture& F()
{
    static Fixture f;
    return f;
}

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Times the Lua loops `floor` and `bound` (kCallsPerIteration calls each) in the same
// iterations and reports ns per call of both and their ratio.
void RunPair(benchmark::State& st, const char* floor, const char* bound)
{
    lua::State& state = F().state;
    auto load = [&](const char* body) {
        return state.Load("local n = ... for i = 1, n do " + std::string(body) + " end", "loop");
    };
    lua::Function floorLoop = load(floor);
    lua::Function boundLoop = load(bound);
    floorLoop.call(kCallsPerIteration); // warm both (traces, caches)
    boundLoop.call(kCallsPerIteration);
    double floorS = 0, boundS = 0;
    for (auto _ : st)
    {
        auto t0 = std::chrono::steady_clock::now();
        floorLoop.call(kCallsPerIteration);
        auto t1 = std::chrono::steady_clock::now();
        boundLoop.call(kCallsPerIteration);
        auto t2 = std::chrono::steady_clock::now();
        floorS += Seconds(t1 - t0);
        boundS += Seconds(t2 - t1);
    }
    const double calls = double(st.iterations()) * kCallsPerIteration;
    st.counters["ns_per_call"] = boundS * 1e9 / calls;
    st.counters["floor_ns_per_call"] = floorS * 1e9 / calls;
    st.counters["x_floor"] = floorS > 0 ? boundS / floorS : 0;
    st.SetItemsProcessed(st.iterations() * kCallsPerIteration);
}

void BM_MethodCall(benchmark::State& st)
{
    RunPair(st, "raw:Add(1)", "bound:Add(1)");
}
void BM_StaticCall(benchmark::State& st)
{
    RunPair(st, "rawTwice(i)", "Twice(i)");
}
// A property read against the hand-written getter function.
void BM_PropertyRead(benchmark::State& st)
{
    RunPair(st, "local v = raw:GetValue()", "local v = bound.value");
}
void BM_ReturnObject(benchmark::State& st)
{
    RunPair(st, "local it = raw:GetItem()", "local it = bound:GetItem()");
}

// C++ calling a Lua function held as a callback: a std::function made from it against a bare
// lua_pcall with the traceback handler pushed once, before the loop.
int Traceback(lua_State* L)
{
    luaL_traceback(L, L, lua_tostring(L, 1), 1);
    return 1;
}

void BM_CallLuaFromCpp(benchmark::State& st)
{
    lua::State& state = F().state;
    lua_State* L = state;
    state.Run("function inc(x) return x + 1 end", "setup");
    auto inc = state.Get<std::function<int(int)>>("inc");
    lua_pushcfunction(L, Traceback);
    const int handler = lua_gettop(L);
    lua_getglobal(L, "inc");
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    double floorS = 0, boundS = 0;
    long acc = 0;
    for (auto _ : st)
    {
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kCallsPerIteration; ++i)
        {
            lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
            lua_pushnumber(L, i);
            if (lua_pcall(L, 1, 1, handler) == 0)
                acc += long(lua_tonumber(L, -1));
            lua_pop(L, 1);
        }
        auto t1 = std::chrono::steady_clock::now();
        for (int i = 0; i < kCallsPerIteration; ++i)
            acc += inc(i);
        auto t2 = std::chrono::steady_clock::now();
        floorS += Seconds(t1 - t0);
        boundS += Seconds(t2 - t1);
    }
    benchmark::DoNotOptimize(acc);
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
    lua_pop(L, 1); // the handler
    const double calls = double(st.iterations()) * kCallsPerIteration;
    st.counters["ns_per_call"] = boundS * 1e9 / calls;
    st.counters["floor_ns_per_call"] = floorS * 1e9 / calls;
    st.counters["x_floor"] = floorS > 0 ? boundS / floorS : 0;
}

BENCHMARK(BM_MethodCall);
BENCHMARK(BM_StaticCall);
BENCHMARK(BM_PropertyRead);
BENCHMARK(BM_ReturnObject);
BENCHMARK(BM_CallLuaFromCpp);

} // namespace
