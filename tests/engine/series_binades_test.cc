// The exact sum binade by binade in closed form against the run-by-run sum,
// and the table of significand sums it reads against the sums formed one
// significand at a time.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "base/arithmetic.h"
#include "engine/series/series_binades.h"
#include "engine/series/series_exact.h"
#include "engine/series/series_runs.h"

namespace {

constexpr std::int32_t two_23 = std::int32_t{1} << 23;
constexpr std::int32_t two_24 = std::int32_t{1} << 24;

// The first and last index whose binary32 lies in [2^e, 2^(e+1)), 24 <= e <= 29
// (the last up to 10^9).
struct index_range {
    std::int32_t first, last;
};

index_range binade_indices(int e) {
    const std::int32_t first = e == 24 ? two_24 : last_index_of(std::ldexp(binary32{1}, e) - std::ldexp(binary32{1}, e - 24)) + 1;
    // 10^9 lies in the binade of 2^29.
    if (e == 29) return {first, max_series_index};
    return {first, last_index_of(std::ldexp(binary32{1}, e + 1) - std::ldexp(binary32{1}, e - 23))};
}

void expect_same_exact_sums(std::int32_t a, std::int32_t b) {
    for (const bool alternating : {false, true}) {
        SCOPED_TRACE(std::string(alternating ? "alternating " : "harmonic ") + std::to_string(a) + ".." +
                     std::to_string(b));
        EXPECT_EQ(exact_series_sum(a, b, alternating, evaluation::shortcuts),
                  exact_series_sum(a, b, alternating, evaluation::term_by_term));
    }
}

// Every binade the nine decades reach, whole (the last up to 10^9), and the
// pieces the decade ends cut from them.
TEST(SeriesBinades, EveryBinadeEqualsRunByRun) {
    for (int e = 24; e <= 29; ++e) {
        const index_range r = binade_indices(e);
        SCOPED_TRACE("binade 2^" + std::to_string(e));
        expect_same_exact_sums(r.first, r.last);
    }
    const index_range b26 = binade_indices(26), b29 = binade_indices(29);
    expect_same_exact_sums(b26.first, 100000000);      // the last binade of row 8, partial
    expect_same_exact_sums(100000001, b26.last);        // the first of row 9's new terms, partial
    expect_same_exact_sums(b29.first, 1000000000);      // the last of row 9, partial
    expect_same_exact_sums(two_24, 100000000);           // row 8's terms from 2^24 on
    expect_same_exact_sums(100000001, 1000000000);       // row 9's new terms
    expect_same_exact_sums(1, 1000000000);               // every term, from below 2^24 too
}

// Short ranges at the edges: runs cut at either end or both, single terms,
// the run of 2^23 at each binade's start (its count differs), ranges that
// begin below 2^24, and ranges of a few runs, whose middle is one run or none.
TEST(SeriesBinades, EdgesEqualRunByRun) {
    const std::int32_t points[] = {two_24,        two_24 + 1,    (1 << 25) - 1, 1 << 25,   (1 << 25) + 3,
                                   (1 << 26) - 2, (1 << 26) + 5, 100000000,     100000001, (1 << 27) - 9,
                                   (1 << 27),     (1 << 28) + 7, (1 << 29) - 17, 1 << 29,  999999937};
    const std::int32_t spans[] = {0, 1, 2, 3, 5, 64, 65, 127, 200, 1000};
    for (const std::int32_t p : points) {
        for (const std::int32_t w : spans) {
            const std::int32_t b = std::min(p + w, max_series_index);
            expect_same_exact_sums(p, b);
            expect_same_exact_sums(std::max(p - w, two_24), p);
        }
    }
    expect_same_exact_sums(two_24 - 10, two_24 + 10);
    expect_same_exact_sums(1, two_24);
    expect_same_exact_sums(max_series_index, max_series_index);
}

// The table's sums over any range of significands: whole, from either end,
// on and off its steps, odd and even ends, empty.
TEST(SeriesBinades, SignificandTableEqualsOneByOne) {
    const struct {
        std::int32_t j0, j1;
    } ranges[] = {{two_23, two_24},          {two_23, two_23},          {two_23, two_23 + 1},
                  {two_23 + 1, two_24},      {two_24 - 1, two_24},      {two_23 + 4096, two_23 + 8192},
                  {two_23 + 4095, two_23 + 8193}, {12500001, 12500002}, {12500000, 15625001},
                  {two_23 + 3, two_23 + 20}, {15625000, two_24 - 7}};
    for (const auto& r : ranges) {
        SCOPED_TRACE(std::to_string(r.j0) + ".." + std::to_string(r.j1));
        const significand_sums a = significand_sums_from_table(r.j0, r.j1);
        const significand_sums b = significand_sums_one_by_one(r.j0, r.j1);
        EXPECT_EQ(a.plain, b.plain);
        EXPECT_EQ(a.alternate, b.alternate);
    }
}

}  // namespace
