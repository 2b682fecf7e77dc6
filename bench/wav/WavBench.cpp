// Decoding a 200 MiB 16-bit WAV file into a clip beside the floor: a plain loop converting the
// same samples into a ready buffer. BM_Decode16_Framework reports `x_floor`, its time per call
// over the floor's, measured in the same run (the floors are registered, and so run, first).
// A clip needs 400 MiB of new memory, and faulting that in costs more than the conversion, so
// a second anchor runs the same loop into a buffer allocated per call (`x_fresh`).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "Utils/UnityWavUtils.h"
#include "audio/SampleBuffer.h"

using tessary::UnityWavUtils;

using bench_support::NsPerCall;

namespace {

constexpr size_t kDataBytes = size_t(200) << 20;

const std::string& File16()
{
    static std::string file = [] {
        std::string s(44 + kDataBytes, '\0');
        auto put32 = [&](size_t at, uint32_t v) { std::memcpy(s.data() + at, &v, 4); };
        auto put16 = [&](size_t at, uint16_t v) { std::memcpy(s.data() + at, &v, 2); };
        std::memcpy(s.data(), "RIFF", 4);
        put32(4, uint32_t(36 + kDataBytes));
        std::memcpy(s.data() + 8, "WAVEfmt ", 8);
        put32(16, 16);
        put16(20, 1);
        put16(22, 2);
        put32(24, 44100);
        put32(28, 44100 * 4);
        put16(32, 4);
        put16(34, 16);
        std::memcpy(s.data() + 36, "data", 4);
        put32(40, uint32_t(kDataBytes));
        uint32_t x = 12345;
        for (size_t i = 44; i < s.size(); ++i)
        {
            x = x * 1664525u + 1013904223u;
            s[i] = char(x >> 24);
        }
        return s;
    }();
    return file;
}

double g_floorNs = 0;
double g_freshNs = 0;

void BM_Decode16_Floor(benchmark::State& state)
{
    const std::string& file = File16();
    const size_t n = kDataBytes / 2;
    std::vector<float> out(n);
    const char* in = file.data() + 44;
    double ns = NsPerCall(state, [&] {
        for (size_t i = 0; i < n; ++i)
        {
            int16_t s;
            std::memcpy(&s, in + 2 * i, 2);
            out[i] = float(s) / 32767.0f;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    });
    g_floorNs = ns;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kDataBytes));
}

void BM_Decode16_FreshBuffer(benchmark::State& state)
{
    const std::string& file = File16();
    const size_t n = kDataBytes / 2;
    const char* in = file.data() + 44;
    double ns = NsPerCall(state, [&] {
        std::vector<float> out(n);
        for (size_t i = 0; i < n; ++i)
        {
            int16_t s;
            std::memcpy(&s, in + 2 * i, 2);
            out[i] = float(s) / 32767.0f;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    });
    g_freshNs = ns;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kDataBytes));
}

void BM_Decode16_Framework(benchmark::State& state)
{
    const std::string& file = File16();
    double ns = NsPerCall(state, [&] {
        auto clip = UnityWavUtils::ToAudioClip(file, 0, "wav");
        benchmark::DoNotOptimize(clip->data().data());
    });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kDataBytes));
    if (g_floorNs > 0)
        state.counters["x_floor"] = ns / g_floorNs;
    if (g_freshNs > 0)
        state.counters["x_fresh"] = ns / g_freshNs;
}

// Every call on storage the process has never touched: no parked buffer to reuse, so the
// kernel faults in (huge pages where it can) and zeroes every page.
void BM_Decode16_FirstClip(benchmark::State& state)
{
    const std::string& file = File16();
    double total = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        engine::SampleBuffer::ReleaseParked();
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        auto clip = UnityWavUtils::ToAudioClip(file, 0, "wav");
        benchmark::DoNotOptimize(clip->data().data());
        total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
                     .count();
        state.PauseTiming();
        clip.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kDataBytes));
    double ns = state.iterations() ? total / double(state.iterations()) : 0;
    if (g_floorNs > 0)
        state.counters["x_floor"] = ns / g_floorNs;
    if (g_freshNs > 0)
        state.counters["x_fresh"] = ns / g_freshNs;
}

} // namespace

BENCHMARK(BM_Decode16_Floor)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Decode16_FreshBuffer)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Decode16_Framework)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Decode16_FirstClip)->Unit(benchmark::kMillisecond)->MinTime(2.0);
