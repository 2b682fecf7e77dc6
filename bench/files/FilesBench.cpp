// GetFileMd5 streaming a 256 MiB file (warm in the page cache) beside the floor: nettle's MD5
// of the same bytes already in memory. BM_FileMd5_Framework reports `x_floor`, its time per
// call over the floor's, measured in the same run (the floor is registered, and so runs, first).
#include <benchmark/benchmark.h>

#include <nettle/md5.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchSupport.h"
#include "Framework/Extension/UnityIOExtensionFiles.h"
#include "common/TestSupport.h"

using tessary::UnityIOExtensionFiles;
namespace fs = std::filesystem;

using bench_support::NsPerCall;

namespace {

constexpr size_t kBytes = size_t(256) << 20;

const std::string& Bytes()
{
    static std::string bytes = [] {
        std::string s(kBytes, '\0');
        uint32_t x = 12345;
        for (auto& c : s)
        {
            x = x * 1664525u + 1013904223u;
            c = char(x >> 24);
        }
        return s;
    }();
    return bytes;
}

// The same bytes in a temporary file, removed at exit.
const std::string& FilePath()
{
    struct File
    {
        test_support::TempDir dir{"tessary-bench"};
        fs::path path = dir.path() / "data.bin";
        File()
        {
            std::ofstream(path, std::ios::binary).write(Bytes().data(), std::streamsize(kBytes));
        }
    };
    static File file;
    static std::string path = file.path.string();
    return path;
}

double g_floorNs = 0;

void BM_FileMd5_Floor(benchmark::State& state)
{
    const std::string& bytes = Bytes();
    double ns = NsPerCall(state, [&] {
        md5_ctx ctx;
        md5_init(&ctx);
        md5_update(&ctx, bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
        uint8_t digest[MD5_DIGEST_SIZE];
        md5_digest(&ctx, sizeof digest, digest);
        benchmark::DoNotOptimize(digest);
    });
    g_floorNs = ns;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

void BM_FileMd5_Framework(benchmark::State& state)
{
    const std::string& path = FilePath();
    UnityIOExtensionFiles::GetFileMd5(path); // warm the page cache
    double ns = NsPerCall(state, [&] {
        benchmark::DoNotOptimize(UnityIOExtensionFiles::GetFileMd5(path));
    });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
    if (g_floorNs > 0)
        state.counters["x_floor"] = ns / g_floorNs;
}

} // namespace

BENCHMARK(BM_FileMd5_Floor)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FileMd5_Framework)->Unit(benchmark::kMillisecond)->MinTime(2.0);
