// Asking for memory ahead of a loop that reads an array front to back.
// Measured on the development machine (a virtual x86-64 server): a loop of a
// few additions a term over an array far larger than the caches ran at half
// its speed on data in the caches, the processor's own prefetching not
// keeping up; asking for the line 1 KiB ahead brought it to the cached speed.
// Only a hint: it never faults (a place past the array's end is fine) and
// never changes a value.
#pragma once

#include <cstddef>

inline constexpr std::size_t prefetch_distance_bytes = 1024;

// Asks for the cache line `prefetch_distance_bytes` after `p`, for reading.
inline void prefetch_ahead(const void* p) {
    __builtin_prefetch(static_cast<const char*>(p) + prefetch_distance_bytes, 0, 3);
}
