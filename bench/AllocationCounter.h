#pragma once
// Replaces the global operator new/delete of a benchmark binary so it can count its
// allocations (steady-state frames should make none). Include it in exactly one source file
// of the binary: in the same file as the measured loops, the compiler sees that allocating
// touches nothing else, and a floor's vector appends stay as cheap as they would be without
// the counter. The array forms default to these.
#include <atomic>
#include <cstdlib>
#include <new>

namespace bench_support {
inline std::atomic<long> g_allocations{0};
inline long Allocations() { return g_allocations.load(std::memory_order_relaxed); }
} // namespace bench_support

void* operator new(std::size_t n)
{
    bench_support::g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete" // new[] ends in the malloc above
#endif
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
