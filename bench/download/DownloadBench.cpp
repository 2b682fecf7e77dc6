// A 256 MiB download over loopback from the in-process test server.
//
//   BM_Floor_CurlToFile            libcurl's easy interface writing the body straight to a
//                                  file (same receive buffer size as the engine's)
//   BM_DownloadFile                DownloadManager::DownloadFile, driven by the frame loop
//   BM_DownloadWithBreakPoint      DownloadManager::DownloadWithBreakPoint from an empty file
//
// Counters: ratio_to_floor (time per download / the floor's, measured earlier in the same
// run) and peak_rss_MiB (the process's peak resident memory during the download, above
// what it held when the download started). The frame loop is paced at the frame rate in
// the benchmark's argument (60 and 10 frames a second), as a game's would be: the network
// thread receives and writes the file, the frames only see progress and completion.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "Framework/Singleton/SingletonManager.h"
#include "Framework/Utils/DownloadManager.h"
#include "engine/Engine.h"
#include "web/TestHttpServer.h"
#include "web/WebTestSupport.h"

namespace {

constexpr uint64_t kSize = uint64_t(256) << 20;

struct Fixture
{
    web_test::TestHttpServer server;
    web_test::TempDir dir;
    std::string url, path;
    Fixture()
    {
        web_test::ClearProxyEnvironment();
        server.Serve("/big.bin", web_test::Resource::GeneratedOf(web_test::Mode::Range, kSize));
        url = server.Url("/big.bin");
        path = dir / "big.bin";
    }
};

Fixture& F()
{
    static Fixture f;
    return f;
}

long StatusKiB(const char* field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::string(field).size()));
    return 0;
}

// Peak resident memory above the level at construction. Free heap memory goes back to the
// system first, so what an earlier download left in the allocator's pools cannot hide this
// one's buffers.
class PeakMemory
{
public:
    PeakMemory()
    {
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5"; // resets VmHWM to the current RSS
        m_base = StatusKiB("VmRSS:");
    }
    double MiB() const { return double(StatusKiB("VmHWM:") - m_base) / 1024.0; }

private:
    long m_base = 0;
};

double g_floorSeconds = 0;

void Report(benchmark::State& state, double seconds, double peakMiB, bool isFloor)
{
    double perDownload = seconds / double(state.iterations());
    state.SetBytesProcessed(int64_t(kSize) * state.iterations());
    state.counters["peak_rss_MiB"] = peakMiB;
    if (isFloor)
        g_floorSeconds = perDownload;
    else if (g_floorSeconds > 0)
        state.counters["ratio_to_floor"] = perDownload / g_floorSeconds;
    else
        state.SetLabel("floor not run");
}

size_t WriteToFile(char* data, size_t size, size_t n, void* file)
{
    return std::fwrite(data, size, n, static_cast<FILE*>(file));
}

bool CurlToFile(const Fixture& f)
{
    FILE* file = std::fopen(f.path.c_str(), "wb");
    CURL* e = curl_easy_init();
    curl_easy_setopt(e, CURLOPT_URL, f.url.c_str());
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, 256L * 1024);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, WriteToFile);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, file);
    CURLcode rc = curl_easy_perform(e);
    curl_easy_cleanup(e);
    std::fclose(file);
    return rc == CURLE_OK && std::filesystem::file_size(f.path) == kSize;
}

void BM_Floor_CurlToFile(benchmark::State& state)
{
    Fixture& f = F();
    CurlToFile(f); // warm-up: the first download of a process pays for page faults
    std::filesystem::remove(f.path);
    double seconds = 0, peak = 0;
    for (auto _ : state)
    {
        PeakMemory mem;
        auto t0 = std::chrono::steady_clock::now();
        bool ok = CurlToFile(f);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        peak = std::max(peak, mem.MiB());
        if (!ok)
            state.SkipWithError("floor download failed");
        std::filesystem::remove(f.path);
    }
    Report(state, seconds, peak, true);
}

template <bool Resumable>
void BM_Download(benchmark::State& state)
{
    Fixture& f = F();
    engine::Engine engine;
    tessary::SingletonManager::ResetForTests();
    auto dm = tessary::DownloadManager::Instance();
    auto download = [&] {
        bool done = false, ok = false;
        auto onDone = [&](bool success, const std::string&) {
            done = true;
            ok = success;
        };
        int32_t size = int32_t(kSize);
        dm->StartCoroutine(Resumable
                               ? dm->DownloadWithBreakPoint(f.url, f.path, size, onDone, nullptr)
                               : dm->DownloadFile(f.url, f.path, size, "", onDone, nullptr));
        const auto frame = std::chrono::nanoseconds(1000000000 / state.range(0));
        auto next = std::chrono::steady_clock::now();
        for (;;)
        {
            engine.Step();
            if (done) // the completion came in this frame: no wait for the next
                break;
            next += frame;
            std::this_thread::sleep_until(next);
        }
        return ok;
    };
    download(); // warm-up, as for the floor
    std::filesystem::remove(f.path);
    double seconds = 0, peak = 0;
    for (auto _ : state)
    {
        PeakMemory mem;
        auto t0 = std::chrono::steady_clock::now();
        bool ok = download();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        peak = std::max(peak, mem.MiB());
        if (!ok)
            state.SkipWithError("download failed");
        std::filesystem::remove(f.path);
    }
    Report(state, seconds, peak, false);
}

void BM_DownloadFile(benchmark::State& state)
{
    BM_Download<false>(state);
}

void BM_DownloadWithBreakPoint(benchmark::State& state)
{
    BM_Download<true>(state);
}

} // namespace

BENCHMARK(BM_Floor_CurlToFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_DownloadFile)->Arg(60)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_DownloadWithBreakPoint)->Arg(60)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
