/*
 * Scales fixed-point sums back to binary128.
 */
#include "engine/series/series_fixed_point.h"

binary128 binary128_from_fixed(std::int64_t fixed) {
    binary128 v = static_cast<binary128>(fixed);
    // Halving never rounds here: 2^53 ends as 1.
    for (int k = 0; k < series_fixed_shift; ++k) v = v * 0.5Q;
    return v;
}
