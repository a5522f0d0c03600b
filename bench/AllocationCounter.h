#pragma once
// Counts heap allocations made by the benchmark process (operator new is replaced in bench_main).

#include <atomic>
#include <cstdint>

namespace bq::bench {
extern std::atomic<uint64_t> allocationCount;
inline uint64_t allocations() { return allocationCount.load(std::memory_order_relaxed); }
}
