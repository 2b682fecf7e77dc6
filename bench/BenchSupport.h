#pragma once
// Helpers the benchmarks share.
#include <benchmark/benchmark.h>

#include <chrono>

namespace bench_support {

// Times the loop body itself, so a pair's ratio is read in one run: nanoseconds per iteration.
template <class F>
double NsPerCall(benchmark::State& state, F&& body)
{
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        body();
    auto ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start);
    return state.iterations() ? ns.count() / double(state.iterations()) : 0.0;
}

} // namespace bench_support
