// Counts the program's heap allocations: the benchmarks and the allocation check replace the
// global operator new, so a hot path that allocates shows up as a number, not as a guess.
#pragma once

#include <cstdint>

namespace zarn::bench {

// Allocations through operator new (every form) since the process started.
std::uint64_t AllocationCount();

}  // namespace zarn::bench
