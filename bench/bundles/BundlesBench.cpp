// Script lookups through AssetBundleManager on one bundle of 2,000 scripts, beside a plain
// read of the same bytes from their own files (the floor); and a whole bundle load beside a
// plain read of the bundle file. The "x_floor" counter is ours / floor, per operation.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Framework/Extension/AssetBundleManager.h"
#include "Framework/Extension/UnityIOExtensionBundles.h"
#include "Framework/Extension/UnityIOExtensionCache.h"
#include "Pack.h"
#include "common/TestSupport.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace fs = std::filesystem;

namespace {

constexpr int kScripts = 2000;

// The on-disk data and engine that all four benchmarks share. `root` is initialised from `tmp`, so
// `tmp` must be declared first; it is then also destroyed last, after the engine.
struct World
{
    test_support::TempDir tmp{"tessary-bench-bundles"};
    fs::path root = tmp.path();
    std::unique_ptr<engine::Engine> engine;
    std::vector<std::string> scriptPaths; // as the loader asks for them
    std::vector<fs::path> plainFiles;      // the same bytes, one file each
    fs::path bundleFile;

    World()
    {
        fs::path scripts = root / "LuaScripts";
        for (int i = 0; i < kScripts; ++i)
        {
            // All under Modules/Battle: one bundle (lj64_8) holds every script.
            std::string rel = "Modules/Battle/Unit" + std::to_string(i) + ".lua";
            fs::create_directories((scripts / rel).parent_path());
            // The temporary stream closes at the end of this statement, so each script is fully
            // written before PackScripts reads the folder.
            std::ofstream(scripts / rel) << "local M = {}\nfunction M.value() return " << i
                                         << " end\nfunction M.name() return 'unit" << i
                                         << "' end\nreturn M\n";
            // Script 0 is asked for as "Assets/LuaJit/64/Modules/Battle/Unit0.lua.bytes".
            scriptPaths.push_back("Assets/LuaJit/64/" + rel + ".bytes");
        }
        engine::EngineConfig config;
        config.persistentDataPath = root / "persistent";
        config.streamingAssetsPath = root / "streaming";
        fs::create_directories(config.persistentDataPath);
        engine::Debug::SetStderrEnabled(false);
        engine = std::make_unique<engine::Engine>(config);
        // Runs once the engine exists with its temporary paths, and before PackageAssetBundleDir
        // is read below.
        tessary::UnityIOExtensionCache::EnsureClassInit();
        fs::path package = tessary::UnityIOExtensionCache::PackageAssetBundleDir;
        tessary::pack::PackScripts(scripts, package, {false, true});
        bundleFile = package / "lj64_8.data";

        auto manager = tessary::AssetBundleManager::Instance();
        for (int i = 0; i < kScripts; ++i)
        {
            // The plain files are written from what the manager returns, not from the .lua
            // sources, so the floor reads exactly the bytes that a lookup delivers.
            auto bytes = manager->LoadLuaScriptBytes(scriptPaths[i]);
            plainFiles.push_back(root / "plain" / (std::to_string(i) + ".bytes"));
            fs::create_directories(plainFiles.back().parent_path());
            std::ofstream(plainFiles.back(), std::ios::binary) << *bytes;
        }
        manager->Dispose();
    }
    // The manager is disposed while the engine still exists; only then is the engine released.
    ~World()
    {
        tessary::AssetBundleManager::Instance()->Dispose();
        engine.reset();
    }
};

// The world is built on the first call and kept until the program exits. Each benchmark calls this
// ahead of its timed loop, so the setup is never measured.
World& TheWorld()
{
    static World world;
    return world;
}

// Sizes the string from the end position, then fills it with one read. The second resize trims it
// to the bytes actually read. A file that can't be opened gives an empty string.
std::string ReadPlain(const fs::path& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::string bytes;
    if (!f)
        return bytes;
    std::fseek(f, 0, SEEK_END);
    bytes.resize(size_t(std::ftell(f)));
    std::fseek(f, 0, SEEK_SET);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    return bytes;
}

// Per-operation floor times, measured by the floor benchmark that runs just before.
double g_plainReadNs = 0;
// Nanoseconds per read of the whole bundle file, set by BM_ReadBundleFile for BM_LoadBundle. Zero
// means that floor has not run.
double g_bundleReadNs = 0;

// Runs `op` once per iteration with a running index from 0 and returns the mean wall time in
// nanoseconds, or 0 if nothing ran. Work done before the call is not timed.
template <typename F>
double NsPerOp(benchmark::State& state, F&& op)
{
    auto start = std::chrono::steady_clock::now();
    int64_t n = 0;
    for (auto _ : state)
    {
        op(n);
        ++n;
    }
    auto ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start);
    return n ? ns.count() / double(n) : 0;
}

void BM_PlainFileRead(benchmark::State& state)
{
    World& w = TheWorld();
    // The index wraps around the scripts, so iteration 2003 reads file 3. BM_LoadLuaScriptBytes
    // goes through them in the same order.
    g_plainReadNs = NsPerOp(state, [&](int64_t n) {
        benchmark::DoNotOptimize(ReadPlain(w.plainFiles[size_t(n % kScripts)]));
    });
}

void BM_LoadLuaScriptBytes(benchmark::State& state)
{
    World& w = TheWorld();
    auto manager = tessary::AssetBundleManager::Instance();
    manager->LoadLuaScriptBytes(w.scriptPaths[0]); // the bundle load is not what we time
    double ns = NsPerOp(state, [&](int64_t n) {
        benchmark::DoNotOptimize(manager->LoadLuaScriptBytes(w.scriptPaths[size_t(n % kScripts)]));
    });
    // Without a floor time the counter is left out, which also avoids a division by zero. A lookup
    // of 500 ns against a read of 2000 ns gives 0.25.
    if (g_plainReadNs > 0)
        state.counters["x_floor"] = ns / g_plainReadNs;
    manager->Dispose();
}

void BM_ReadBundleFile(benchmark::State& state)
{
    World& w = TheWorld();
    g_bundleReadNs = NsPerOp(state, [&](int64_t) {
        benchmark::DoNotOptimize(ReadPlain(w.bundleFile));
    });
    state.SetBytesProcessed(state.iterations() * int64_t(fs::file_size(w.bundleFile)));
}

void BM_LoadBundle(benchmark::State& state)
{
    World& w = TheWorld();
    double ns = NsPerOp(state, [&](int64_t) {
        auto bundle = engine::AssetBundle::LoadFromFile(w.bundleFile.string(), 0, 4);
        benchmark::DoNotOptimize(bundle.get());
        // Unloading is part of the timed operation, so x_floor covers load and unload together,
        // and no bundle is carried over into the next iteration.
        bundle->Unload(true);
    });
    if (g_bundleReadNs > 0)
        state.counters["x_floor"] = ns / g_bundleReadNs;
    state.SetBytesProcessed(state.iterations() * int64_t(fs::file_size(w.bundleFile)));
}

} // namespace

// Each floor runs right before the benchmark it anchors.
BENCHMARK(BM_PlainFileRead);
BENCHMARK(BM_LoadLuaScriptBytes);
BENCHMARK(BM_ReadBundleFile);
// Must stay after BM_ReadBundleFile; run alone through a filter, it reports its time without
// x_floor.
BENCHMARK(BM_LoadBundle);
