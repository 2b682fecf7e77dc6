// The Lua host's two crossing costs, each right after its floor:
//   - `require` of 1,000 bytecode modules from the packed script bundles, beside
//     luaL_loadbuffer + call of the same bytes held in memory;
//   - one engine frame of 10,000 LuaBehaviours with an Update, beside a plain Lua loop calling
//     the same functions with the same tables.
// The "x_floor" counter is ours / floor, per iteration.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "Framework/Extension/AssetBundleManager.h"
#include "Framework/Extension/UnityIOExtensionCache.h"
#include "Framework/LuaBehaviour/LuaBehaviour.h"
#include "Pack.h"
#include "ScriptHost/XLuaManager.h"
#include "common/TestSupport.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

namespace fs = std::filesystem;

using bench_support::NsPerCall;

namespace {

constexpr int kModules = 1000;
constexpr int kBehaviours = 10000;

struct World
{
    test_support::TempDir tmp{"tessary-bench-host"};
    fs::path root = tmp.path();
    std::unique_ptr<engine::Engine> engine;
    std::vector<std::string> moduleNames; // as `require` takes them
    std::vector<std::string> moduleBytes; // the bytecode the loader finds for each

    World()
    {
        fs::path scripts = root / "LuaScripts";
        auto write = [&](const std::string& rel, const std::string& text) {
            fs::create_directories((scripts / rel).parent_path());
            std::ofstream(scripts / rel) << text;
        };
        write("Main.lua", "benchReady = true\n");
        write("Bench/Behaviour.lua", "local M = {}\n"
                                     "function M.Update(self) self.frames = (self.frames or 0) + 1 end\n"
                                     "return M\n");
        for (int i = 0; i < kModules; ++i)
        {
            std::string name = "Bench.Mods.Mod" + std::to_string(i);
            moduleNames.push_back(name);
            write("Bench/Mods/Mod" + std::to_string(i) + ".lua",
                "local M = {}\nfunction M.value() return " + std::to_string(i) +
                    " end\nfunction M.name() return 'mod" + std::to_string(i) + "' end\nreturn M\n");
        }
        engine::EngineConfig config;
        config.persistentDataPath = root / "persistent";
        config.streamingAssetsPath = root / "streaming";
        fs::create_directories(config.persistentDataPath);
        engine::Debug::SetStderrEnabled(false);
        engine = std::make_unique<engine::Engine>(config);
        tessary::UnityIOExtensionCache::EnsureClassInit();
        tessary::pack::PackScripts(scripts, tessary::UnityIOExtensionCache::PackageAssetBundleDir, {false, true});

        auto host = tessary::XLuaManager::Instance();
        for (const std::string& name : moduleNames)
        {
            std::string rewritten = name;
            moduleBytes.push_back(*host->customLoader(rewritten));
        }
    }
    ~World()
    {
        engine.reset();
    }
};

World& TheWorld()
{
    static World world;
    return world;
}

double g_loadFloorNs = 0;
double g_loopFloorNs = 0;

void BM_LoadBufferFloor(benchmark::State& state)
{
    World& w = TheWorld();
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    g_loadFloorNs = NsPerCall(state, [&] {
        for (const std::string& bytes : w.moduleBytes)
        {
            if (luaL_loadbuffer(L, bytes.data(), bytes.size(), "=mod") || lua_pcall(L, 0, 1, 0))
                state.SkipWithError(lua_tostring(L, -1));
            lua_pop(L, 1);
        }
    });
    lua_close(L);
    state.SetItemsProcessed(state.iterations() * kModules);
}

void BM_RequireFromBundles(benchmark::State& state)
{
    World& w = TheWorld();
    lua::State& lua = *tessary::XLuaManager::Instance()->GetLuaEnv();
    lua.Set("benchNames", w.moduleNames);
    auto forget = lua.Load("for _, n in ipairs(benchNames) do package.loaded[n] = nil end", "forget");
    auto requireAll = lua.Load("for _, n in ipairs(benchNames) do require(n) end", "requireAll");
    requireAll.call(); // the bundles are loaded once; what we time is the lookups
    // Manual time: emptying package.loaded between rounds is not part of the cost.
    double total = 0;
    int64_t n = 0;
    for (auto _ : state)
    {
        forget.call();
        auto start = std::chrono::steady_clock::now();
        requireAll.call();
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
        ++n;
    }
    double ns = n ? total * 1e9 / double(n) : 0;
    if (g_loadFloorNs > 0)
        state.counters["x_floor"] = ns / g_loadFloorNs;
    state.SetItemsProcessed(state.iterations() * kModules);
}

struct Behaviours
{
    std::vector<std::shared_ptr<engine::GameObject>> objects;
    lua::Table tables;

    Behaviours()
    {
        lua::State& lua = *tessary::XLuaManager::Instance()->GetLuaEnv();
        tables = lua.NewTable();
        for (int i = 0; i < kBehaviours; ++i)
        {
            auto go = engine::GameObject::Create("b" + std::to_string(i));
            auto b = std::make_shared<tessary::LuaBehaviour>();
            b->scriptFile = "Bench/Behaviour.lua";
            go->AddComponentInstance(b);
            tables.rawSet(i + 1, b->scriptEnv());
            objects.push_back(std::move(go));
        }
        TheWorld().engine->Step(); // Start runs once, outside the timing
    }
};

Behaviours& TheBehaviours()
{
    static Behaviours b;
    return b;
}

void BM_PlainLuaLoopFloor(benchmark::State& state)
{
    Behaviours& b = TheBehaviours();
    lua::State& lua = *tessary::XLuaManager::Instance()->GetLuaEnv();
    auto loop = lua.Load("local t = ... for i = 1, #t do local s = t[i] s.Update(s) end", "loop");
    g_loopFloorNs = NsPerCall(state, [&] { loop.call(b.tables); });
    state.SetItemsProcessed(state.iterations() * kBehaviours);
}

void BM_LuaBehaviourFrame(benchmark::State& state)
{
    TheBehaviours();
    engine::Engine& world = *TheWorld().engine;
    double ns = NsPerCall(state, [&] { world.Step(); });
    if (g_loopFloorNs > 0)
        state.counters["x_floor"] = ns / g_loopFloorNs;
    state.SetItemsProcessed(state.iterations() * kBehaviours);
}

} // namespace

// Each floor runs right before the benchmark it anchors.
BENCHMARK(BM_LoadBufferFloor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RequireFromBundles)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainLuaLoopFloor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LuaBehaviourFrame)->Unit(benchmark::kMicrosecond);
