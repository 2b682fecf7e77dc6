// Crossing costs of the binding layer, each beside its floor: the same work done by a
// hand-written lua_CFunction (or a bare lua_pcall) in the same state. Each floor runs first
// and records its time per call; the bound variant reports its ratio to it ("x_floor").
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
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

std::map<std::string, double> g_floorNs;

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

int RawIndex(lua_State* L)
{
    // Methods table first (upvalue), then the one property.
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    if (!lua_isnil(L, -1))
        return 1;
    auto* c = static_cast<Counter*>(luaL_checkudata(L, 1, kRawCounter));
    if (std::string_view(lua_tostring(L, 2)) == "value")
    {
        lua_pushnumber(L, c->get());
        return 1;
    }
    return 0;
}

int g_rawItemRef = LUA_NOREF;

int RawGetItem(lua_State* L)
{
    luaL_checkudata(L, 1, kRawCounter);
    lua_rawgeti(L, LUA_REGISTRYINDEX, g_rawItemRef); // the one cached userdata
    return 1;
}

void InstallFloor(lua_State* L)
{
    new (lua_newuserdata(L, sizeof(Counter))) Counter();
    luaL_newmetatable(L, kRawCounter);
    lua_newtable(L);
    lua_pushcfunction(L, RawAdd);
    lua_setfield(L, -2, "Add");
    lua_pushcfunction(L, RawGetItem);
    lua_setfield(L, -2, "GetItem");
    lua_pushcclosure(L, RawIndex, 1);
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);
    lua_setglobal(L, "raw");
    lua_pushcfunction(L, RawTwice);
    lua_setglobal(L, "rawTwice");
    lua_newuserdata(L, sizeof(void*));
    g_rawItemRef = luaL_ref(L, LUA_REGISTRYINDEX);
}

void InstallBound(lua::State& state)
{
    lua::Class<Item>(state, "Bench.Item").Field("id", &Item::id);
    lua::Class<Counter>(state, "Bench.Counter")
        .Constructor<>()
        .Method("Add", &Counter::Add)
        .Property("value", &Counter::get)
        .Method("GetItem", [](Counter&) { return g_item; })
        .Static("Twice", &Counter::Twice);
    state.Run("bound = Bench.Counter() Twice = Bench.Counter.Twice", "setup");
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

// Runs `body` (a Lua loop of kCallsPerIteration calls) and reports ns per call; a floor
// records it, a bound variant reports its ratio to the floor named `floor`.
void RunLoop(benchmark::State& st, const char* body, const std::string& name, const char* floor)
{
    lua::State& state = F().state;
    const std::string code = "local n = ... for i = 1, n do " + std::string(body) + " end";
    lua::Function loop = state.Load(code, name);
    double total = 0;
    for (auto _ : st)
    {
        auto t0 = std::chrono::steady_clock::now();
        loop.call(kCallsPerIteration);
        total +=
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    }
    const double perCall = total / double(st.iterations()) / kCallsPerIteration;
    st.counters["ns_per_call"] = perCall;
    st.SetItemsProcessed(st.iterations() * kCallsPerIteration);
    if (!floor)
    {
        g_floorNs[name] = perCall;
    }
    else if (g_floorNs.count(floor))
    {
        st.counters["x_floor"] = perCall / g_floorNs[floor];
        st.SetLabel("overhead ratio vs " + std::string(floor));
    }
}

void BM_Floor_MethodCall(benchmark::State& st)
{
    RunLoop(st, "raw:Add(1)", "method", nullptr);
}
void BM_Bound_MethodCall(benchmark::State& st)
{
    RunLoop(st, "bound:Add(1)", "bound-method", "method");
}
void BM_Floor_StaticCall(benchmark::State& st)
{
    RunLoop(st, "rawTwice(i)", "static", nullptr);
}
void BM_Bound_StaticCall(benchmark::State& st)
{
    RunLoop(st, "Twice(i)", "bound-static", "static");
}
void BM_Floor_PropertyRead(benchmark::State& st)
{
    RunLoop(st, "local v = raw.value", "property", nullptr);
}
void BM_Bound_PropertyRead(benchmark::State& st)
{
    RunLoop(st, "local v = bound.value", "bound-property", "property");
}
void BM_Floor_ReturnUserdata(benchmark::State& st)
{
    RunLoop(st, "local it = raw:GetItem()", "userdata", nullptr);
}
void BM_Bound_ReturnObject(benchmark::State& st)
{
    RunLoop(st, "local it = bound:GetItem()", "bound-userdata", "userdata");
}

// C++ calling a Lua function: bare lua_pcall against a std::function made from it.
void BM_Floor_CallLuaFromCpp(benchmark::State& st)
{
    lua_State* L = F().state;
    F().state.Run("function inc(x) return x + 1 end", "setup");
    lua_getglobal(L, "inc");
    int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    double total = 0;
    double acc = 0;
    for (auto _ : st)
    {
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kCallsPerIteration; ++i)
        {
            lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
            lua_pushnumber(L, i);
            if (lua_pcall(L, 1, 1, 0) == 0)
                acc += lua_tonumber(L, -1);
            lua_pop(L, 1);
        }
        total +=
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    }
    benchmark::DoNotOptimize(acc);
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
    g_floorNs["callback"] = total / double(st.iterations()) / kCallsPerIteration;
    st.counters["ns_per_call"] = g_floorNs["callback"];
}

void BM_Bound_CallLuaFromCpp(benchmark::State& st)
{
    F().state.Run("function inc(x) return x + 1 end", "setup");
    auto inc = F().state.Get<std::function<int(int)>>("inc");
    double total = 0;
    long acc = 0;
    for (auto _ : st)
    {
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kCallsPerIteration; ++i)
            acc += inc(i);
        total +=
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    }
    benchmark::DoNotOptimize(acc);
    const double perCall = total / double(st.iterations()) / kCallsPerIteration;
    st.counters["ns_per_call"] = perCall;
    if (g_floorNs.count("callback"))
    {
        st.counters["x_floor"] = perCall / g_floorNs["callback"];
        st.SetLabel("overhead ratio vs lua_pcall (traceback handler included)");
    }
}

BENCHMARK(BM_Floor_MethodCall);
BENCHMARK(BM_Bound_MethodCall);
BENCHMARK(BM_Floor_StaticCall);
BENCHMARK(BM_Bound_StaticCall);
BENCHMARK(BM_Floor_PropertyRead);
BENCHMARK(BM_Bound_PropertyRead);
BENCHMARK(BM_Floor_ReturnUserdata);
BENCHMARK(BM_Bound_ReturnObject);
BENCHMARK(BM_Floor_CallLuaFromCpp);
BENCHMARK(BM_Bound_CallLuaFromCpp);

} // namespace
