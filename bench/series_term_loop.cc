// The baseline for a series table: a plain loop over the terms 1..10^N in one
// pass that stores nothing. Per term one binary32 division (and the sign of
// the alternating series), the two binary32 chains of the compensated sum
// (the running sum, which is also the ordinary sum, and the correction) and
// the exact sum as a fixed-point addition; the row of each power of ten is
// printed as it is reached. The term-by-term limit that sumerr's series
// tables are measured against.
//
// Usage: series_term_loop N [alt]    (1 <= N <= 9)
#include <cstdint>
#include <cstdio>

#include "bench/series_args.h"
#include "engine/two_sum.h"

int main(int argc, char** argv) {
    series_args args;
    if (!parse_series_args(argc, argv, "series_term_loop", args)) return 2;
    const int decades = args.decades;
    const bool alternating = args.alternating;
    float s = 0.0f, c = 0.0f;
    std::int64_t exact = 0;  // units of 2^-53: every term is such a multiple
    std::int32_t next_row = 10;
    std::int32_t last = 1;
    for (int k = 0; k < decades; ++k) last *= 10;
    for (std::int32_t i = 1; i <= last; ++i) {
        float term = 1.0f / static_cast<float>(i);
        if (alternating && (i & 1) == 0) term = -term;
        const two_sum_result r = two_sum(s, term);
        c = c + r.y;
        s = r.x;
        exact += static_cast<std::int64_t>(static_cast<double>(term) * 0x1p53);
        if (i == next_row) {
            std::printf("%10d %a %a %a %.17g\n", i, static_cast<double>(s + c), static_cast<double>(c),
                        static_cast<double>(s), static_cast<double>(exact) * 0x1p-53);
            if (i < last) next_row *= 10;
        }
    }
    return 0;
}
