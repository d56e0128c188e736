// Creation of the term array.
#pragma once

#include <cstdint>

#include "base/arithmetic.h"

// Storage for `count` (at least 0) zero-filled single values, never released
// before the process ends; nullptr for 0. The count is taken in 64 bits so
// that a series of more than 9 decades (10^N elements) is refused like any
// other count that is too large. A byte size beyond 32 bits ends the
// process with report 179 before any memory is asked for; storage the system
// refuses ends it with report 41.
binary32* allocate_array(std::int64_t count);

// The most elements an array may have: more would need more than 32 bits of
// bytes (report 179).
inline constexpr std::int64_t array_count_limit = std::int64_t{0xFFFFFFFF} / sizeof(binary32);
static_assert(array_count_limit == (std::int64_t{1} << 30) - 1);

// From this byte size on, the array gets pages of its own instead of heap storage.
inline constexpr std::uint64_t array_pages_threshold = 16u << 20;
