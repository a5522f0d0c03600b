/*
 * Counts calls to the global operator new in a relaxed atomic while the benchmarks run.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>

#include "AllocationCounter.h"

namespace bq::bench {
std::atomic<uint64_t> allocationCount{0};
}

void* operator new(std::size_t size) {
    bq::bench::allocationCount.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would pass for running out of memory.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

BENCHMARK_MAIN();
