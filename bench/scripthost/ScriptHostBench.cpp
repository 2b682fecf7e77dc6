// The Lua host's two crossing costs, each right after its floor:
//   - `require` of 1,000 bytecode modules from the packed script bundles, beside
//     luaL_loadbuffer + call of the same bytes held in memory;
//   - one engine frame of 10,000 LuaBehaviours with an Update, beside a plain Lua loop calling
//     the same functions with the same tables.
// Each benchmark times its floor in the same iterations and builds what it needs, so any
// --benchmark_filter runs alone; "x_floor" is ours / floor.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
        // The state starts in Start, so the Update both sides call takes one path from its
        // first call on (a compiled loop keeps the path it first saw).
        write("Bench/Behaviour.lua", "local M = {}\n"
                                     "function M.Start(self) self.frames = 0 end\n"
                                     "function M.Update(self) self.frames = self.frames + 1 end\n"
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

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Both sides in the same iterations: the floor loads and runs the same bytecode from memory
// in a plain state; ours empties package.loaded (not timed) and requires the modules again.
void BM_RequireFromBundles(benchmark::State& state)
{
    World& w = TheWorld();
    lua_State* plain = luaL_newstate();
    luaL_openlibs(plain);
    lua::State& lua = *tessary::XLuaManager::Instance()->GetLuaEnv();
    lua.Set("benchNames", w.moduleNames);
    auto forget = lua.Load("for _, n in ipairs(benchNames) do package.loaded[n] = nil end", "forget");
    auto requireAll = lua.Load("for _, n in ipairs(benchNames) do require(n) end", "requireAll");
    requireAll.call(); // the bundles are loaded once; what we time is the lookups
    auto loadAll = [&] {
        for (const std::string& bytes : w.moduleBytes)
        {
            if (luaL_loadbuffer(plain, bytes.data(), bytes.size(), "=mod") || lua_pcall(plain, 0, 1, 0))
                state.SkipWithError(lua_tostring(plain, -1));
            lua_pop(plain, 1);
        }
    };
    double floorS = 0, oursS = 0;
    for (auto _ : state)
    {
        auto t0 = std::chrono::steady_clock::now();
        loadAll();
        auto t1 = std::chrono::steady_clock::now();
        forget.call();
        auto t2 = std::chrono::steady_clock::now();
        requireAll.call();
        auto t3 = std::chrono::steady_clock::now();
        floorS += Seconds(t1 - t0);
        oursS += Seconds(t3 - t2);
        state.SetIterationTime(Seconds(t3 - t2));
    }
    lua_close(plain);
    const double n = double(state.iterations()) * kModules;
    state.counters["ns_per_module"] = oursS * 1e9 / n;
    state.counters["floor_ns_per_module"] = floorS * 1e9 / n;
    state.counters["x_floor"] = floorS > 0 ? oursS / floorS : 0;
    state.SetItemsProcessed(state.iterations() * kModules);
}

struct Behaviours
{
    std::vector<std::shared_ptr<engine::GameObject>> objects;
    lua::Table tables;

    Behaviours()
    {
        TheWorld();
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

// One engine frame against a plain Lua loop calling the same functions with the same tables,
// in the same iterations.
void BM_LuaBehaviourFrame(benchmark::State& state)
{
    Behaviours& b = TheBehaviours();
    engine::Engine& world = *TheWorld().engine;
    lua::State& lua = *tessary::XLuaManager::Instance()->GetLuaEnv();
    auto loop = lua.Load("local t = ... for i = 1, #t do local s = t[i] s.Update(s) end", "loop");
    double floorS = 0, oursS = 0;
    for (auto _ : state)
    {
        auto t0 = std::chrono::steady_clock::now();
        loop.call(b.tables);
        auto t1 = std::chrono::steady_clock::now();
        world.Step();
        auto t2 = std::chrono::steady_clock::now();
        floorS += Seconds(t1 - t0);
        oursS += Seconds(t2 - t1);
    }
    const double n = double(state.iterations()) * kBehaviours;
    state.counters["ns_per_behaviour"] = oursS * 1e9 / n;
    state.counters["floor_ns_per_behaviour"] = floorS * 1e9 / n;
    state.counters["x_floor"] = floorS > 0 ? oursS / floorS : 0;
    state.SetItemsProcessed(state.iterations() * kBehaviours);
}

} // namespace

BENCHMARK(BM_RequireFromBundles)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LuaBehaviourFrame)->Unit(benchmark::kMicrosecond);
