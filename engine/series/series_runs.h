// The series terms grouped into runs of equal magnitude.
//
// Term i of either series has the magnitude 1 / binary32(i). Below 2^24 every
// integer is a binary32 value, so every index has a magnitude of its own. From
// 2^24 on, binary32(i) rounds i to a multiple of q = 2^(e - 23) (2^e <= i <
// 2^(e+1)), so consecutive indices share one binary32(i), and hence one term
// magnitude, in runs of q - 1, q + 1 or (at a power of two) 3q/4 + 1 indices:
// at 10^9 (q = 64) up to 97 of them. 10^9 terms form about 6.6 x 10^7 runs.
#pragma once

#include <cstdint>

#include "base/arithmetic.h"
#include "base/binary_parts.h"

// The largest index a series table reaches: 10^9 (nine decades).
inline constexpr std::int32_t max_series_index = 1000000000;

// Where runs begin: 2^24, the first integer past binary32's frame of
// significands (base/binary_parts.h). From it on consecutive indices may
// share one binary32 value; below it every index is a binary32 value of its
// own.
inline constexpr std::int32_t runs_begin = binary32_frame::high + 1;

// Runs of consecutive indices first[k] .. first[k] + count[k] - 1 whose terms
// all have the magnitude 1 / binary32(first[k]), in increasing order of index
// (so in order of non-increasing magnitude). A run may be cut short at either
// end by the range it was filled for; count[k] >= 1.
struct term_runs {
    static constexpr int capacity = 256;
    // Readers may take eight entries at a time past `size`: fill_runs leaves
    // the eight entries after the last with count 0, first 0, magnitude 0.
    static constexpr int padding = 8;
    int size = 0;
    alignas(32) binary32 magnitude[capacity + padding] = {};
    alignas(32) std::int32_t first[capacity + padding] = {};
    alignas(32) std::int32_t count[capacity + padding] = {};
};

// The largest index i with binary32(i) == v, for v = binary32(j) of some
// index 1 <= j <= max_series_index.
std::int32_t last_index_of(binary32 v);

// Fills `out` with the runs of the indices from..last (1 <= from <= last <=
// max_series_index), as many as fit, the first one starting at `from` even
// where its run began earlier. Returns the index after the last run filled
// (last + 1 when all of them fitted).
std::int32_t fill_runs(std::int32_t from, std::int32_t last, term_runs& out);
