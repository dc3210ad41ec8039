#pragma once

#include <atomic>
#include <cstddef>

// Counts the heap allocations of the benchmark binary, so that a benchmark
// can report allocations per call beside its time.
namespace bench {

std::size_t allocations();

} // namespace bench
