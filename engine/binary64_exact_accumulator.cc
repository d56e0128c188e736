/*
 * Folds the bins into one two's complement total, then splits that into sign and magnitude,
 * leaving the bins untouched.
 */
#include "engine/binary64_exact_accumulator.h"

#include <algorithm>

binary64_fixed_sum binary64_exact_accumulator::value() const {
    wide_integer<binary64_fixed_sum::limb_count> total{};
    for (int e = 0; e < layout::max_biased; ++e) {
        const __int128 bin = bins_[static_cast<std::size_t>(e)];
        if (bin == 0) continue;
        const int shift = std::max(e, 1) - 1;
        // A bin of -1 gives low 2^62 - 1 and high -1, and 2^62 - 1 - 2^62 = -1.
        add_shifted(total, static_cast<std::int64_t>(bin & ((__int128{1} << 62) - 1)), shift);
        add_shifted(total, static_cast<std::int64_t>(bin >> 62), shift + 62);
    }
    binary64_fixed_sum sum;
    sum.negative = (total.back() >> 63) != 0;
    if (sum.negative) negate(total);
    sum.magnitude = total;
    return sum;
}
