// Shaping plus line reordering of mixed Arabic text, beside ICU doing the same job
// (u_shapeArabic, then ubidi per line) on the same text and lines. "vs_icu" is our time over
// ICU's at the same size, "vs_icu_cpu" the same by this thread's CPU time (steadier on a busy
// machine); the size sweep shows the cost growing linearly.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <unicode/ubidi.h>
#include <unicode/ushape.h>

#include "ArabicTool/ArabicTextTool.h"
#include "ui/TextGenerator.h"

using namespace tessary;

namespace {

// Mixed text of about `units` code units: Arabic words with some diacritics, Latin words,
// numbers, punctuation and a few rich-text tags.
std::u16string MakeText(size_t units)
{
    // The fixed seed makes the text the same in every run, and mt19937's sequence is set by the
    // standard. Taking the remainder in below() keeps that, where a library distribution could
    // differ between toolchains. below(n) gives 0 to n - 1, so n must be positive.
    std::mt19937 rng(7);
    auto below = [&](int n) { return static_cast<int>(rng() % n); };
    const std::u16string letters = u"\u0627\u0628\u062A\u062C\u062D\u062F\u0631\u0633\u0639"
                                   u"\u0641\u0642\u0643\u0644\u0645\u0646\u0647\u0648\u064A\u0629";
    std::u16string s;
    s.reserve(units + 64);
    // The size is tested only between pieces, so the text can run past `units`. The longest piece
    // is the colour tag, 31 units plus a two-unit separator, which the 64 spare units reserved
    // above cover.
    while (s.size() < units)
    {
        // Out of 20 values, 0-13 give an Arabic word (70%), 14-15 "hello", 16-17 a number ("2024",
        // "024" or "24"), 18 a bold tag and 19 a colour tag.
        const int kind = below(20);
        if (kind < 14)
        {
            const int len = 2 + below(6);
            for (int k = 0; k < len; ++k)
            {
                s += letters[below(static_cast<int>(letters.size()))];
                if (below(8) == 0)
                    s += u'\u064E';
            }
        }
        else if (kind < 16)
            s += u"hello";
        else if (kind < 18)
            s += std::u16string(u"2024").substr(below(3));
        else if (kind < 19)
            s += u"<b>\u0643\u0628\u064A\u0631</b>";
        else
            s += u"<color=#ff0000>\u0623\u062D\u0645\u0631 red</color>";
        s += below(10) == 0 ? u", " : u" ";
    }
    return s;
}

struct Fixture
{
    std::u16string text;   // logical input
    std::vector<int> lines; // lengths of the rendered lines of its shaped form
};

// Builds the fixture for a size once and then reuses it, so both benchmarks work on identical text
// and lines. The returned reference stays good when other sizes are added, because std::map never
// moves its elements.
const Fixture& Get(size_t bytes)
{
    static std::map<size_t, Fixture> cache;
    auto it = cache.find(bytes);
    if (it != cache.end())
        return it->second;
    Fixture f;
    // The size is in bytes but MakeText counts UTF-16 units: 8192 bytes ask for 4096 units.
    f.text = MakeText(bytes / sizeof(char16_t));
    const std::u16string shaped = ArabicTextTool::Convert(f.text);
    engine::TextGenerationSettings settings;
    settings.fontSize = 10;
    settings.horizontalOverflow = engine::HorizontalWrapMode::Wrap;
    settings.verticalOverflow = engine::VerticalWrapMode::Overflow;
    settings.generationExtents = {400, 0};
    engine::TextGenerator gen;
    gen.Populate(shaped, settings);
    const auto& info = gen.lines();
    for (size_t k = 0; k < info.size(); ++k)
    {
        // A line ends where the next one starts, and the last ends with the text. Starts of 0, 40
        // and 75 in a text of 100 units give lengths 40, 35 and 25.
        const int end = k + 1 < info.size() ? info[k + 1].startCharIdx
                                              : static_cast<int>(shaped.size());
        f.lines.push_back(end - info[k].startCharIdx);
    }
    return cache.emplace(bytes, std::move(f)).first->second;
}

// Filled by BM_IcuShapeAndBidi and read by BM_ConvertAndReverse under the same range(0) key, so
// the ICU benchmark has to run first.
std::map<int64_t, double> g_icuNanos;    // per iteration, by size
std::map<int64_t, double> g_icuCpuNanos; // the same in thread CPU time

double NanosPerIteration(std::chrono::steady_clock::time_point start, benchmark::State& state)
{
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return std::chrono::duration<double, std::nano>(elapsed).count() /
           static_cast<double>(state.iterations());
}

// Time during which the thread is not scheduled does not count here, unlike with the steady clock.
double ThreadCpuNanos()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e9 + static_cast<double>(ts.tv_nsec);
}

void BM_IcuShapeAndBidi(benchmark::State& state)
{
    const Fixture& f = Get(static_cast<size_t>(state.range(0)));
    // The output buffers and the bidi object are made before the clocks start and reused, so their
    // setup is not charged to ICU.
    std::u16string shaped(f.text.size() * 2, u'\0');
    std::u16string line(256, u'\0');
    UBiDi* bidi = ubidi_open();
    const double cpuStart = ThreadCpuNanos();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        // Reset in each iteration because ICU functions return without working when handed a
        // failed code.
        UErrorCode err = U_ZERO_ERROR;
        const int32_t n = u_shapeArabic(
            reinterpret_cast<const UChar*>(f.text.data()), static_cast<int32_t>(f.text.size()),
            reinterpret_cast<UChar*>(shaped.data()), static_cast<int32_t>(shaped.size()),
            U_SHAPE_LETTERS_SHAPE | U_SHAPE_TEXT_DIRECTION_LOGICAL | U_SHAPE_LENGTH_GROW_SHRINK,
            &err);
        int32_t pos = 0;
        size_t total = 0;
        for (int len : f.lines)
        {
            // The lengths were measured on our shaped text, while n is the length of ICU's, and
            // the two may differ. With n = 100 and pos = 90, a line of 25 is cut to 10, and the
            // next gets 0 and ends the loop.
            len = std::min(len, n - pos);
            if (len <= 0)
                break;
            if (static_cast<size_t>(len) * 2 > line.size())
                line.resize(static_cast<size_t>(len) * 2);
            // The bidi object refers to this text instead of copying it, so `shaped` must stay
            // unchanged until the reordered line is written.
            ubidi_setPara(bidi, reinterpret_cast<const UChar*>(shaped.data()) + pos, len,
                          UBIDI_RTL, nullptr, &err);
            total += ubidi_writeReordered(bidi, reinterpret_cast<UChar*>(line.data()),
                                          static_cast<int32_t>(line.size()), UBIDI_DO_MIRRORING,
                                          &err);
            pos += len;
        }
        benchmark::DoNotOptimize(total);
        // One check after all lines is enough, since a failure in any earlier call stays in err.
        if (U_FAILURE(err))
            state.SkipWithError(u_errorName(err));
    }
    // The library may call this function several times while it settles on an iteration count;
    // each call overwrites the entry, so the last one stands.
    g_icuNanos[state.range(0)] = NanosPerIteration(start, state);
    g_icuCpuNanos[state.range(0)] =
        (ThreadCpuNanos() - cpuStart) / static_cast<double>(state.iterations());
    ubidi_close(bidi);
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_ConvertAndReverse(benchmark::State& state)
{
    const Fixture& f = Get(static_cast<size_t>(state.range(0)));
    const double cpuStart = ThreadCpuNanos();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        const std::u16string shaped = ArabicTextTool::Convert(f.text);
        benchmark::DoNotOptimize(ArabicTextTool::Reverse(shaped, f.lines, true));
    }
    const double ours = NanosPerIteration(start, state);
    const double oursCpu = (ThreadCpuNanos() - cpuStart) / static_cast<double>(state.iterations());
    // With no ICU result for this size, for example when a filter leaves that benchmark out, the
    // counter is omitted. A value of 0.5 means half of ICU's time.
    if (auto it = g_icuNanos.find(state.range(0)); it != g_icuNanos.end() && it->second > 0)
        state.counters["vs_icu"] = ours / it->second;
    if (auto it = g_icuCpuNanos.find(state.range(0)); it != g_icuCpuNanos.end() && it->second > 0)
        state.counters["vs_icu_cpu"] = oursCpu / it->second;
    state.counters["lines"] = static_cast<double>(f.lines.size());
    state.SetBytesProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}

} // namespace

// Sizes are 8, 16, 32 and 64 KiB. Benchmarks run in the order they are registered, so this one
// stays above the one that reads its times.
BENCHMARK(BM_IcuShapeAndBidi)->RangeMultiplier(2)->Range(8 << 10, 64 << 10);
BENCHMARK(BM_ConvertAndReverse)
    ->RangeMultiplier(2)
    ->Range(8 << 10, 64 << 10)
    ->Complexity(benchmark::oN);
