// Two comparisons' rows held against each other field by field, bit for bit:
// a fast path and its plain one, or two paths to the same sums.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compare/rows/comparison_row.h"
#include "compare/rows/method_table.h"

inline void expect_same_rows(const std::vector<comparison_row>& a, const std::vector<comparison_row>& b) {
    // By their bits, every NaN alike: which of two NaNs an addition passes
    // on is the compiler's choice of operand order, which may differ between
    // two copies of one loop, and the programs show every NaN as "nan".
    const auto wide_bits = [](double v) { return v != v ? 0x7ff8000000000000u : std::bit_cast<std::uint64_t>(v); };
    const auto exact_bits = [](binary128 v) {
        return v != v ? ~static_cast<unsigned __int128>(0) : std::bit_cast<unsigned __int128>(v);
    };
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t k = 0; k < a.size(); ++k) {
        SCOPED_TRACE("row " + std::to_string(k + 1));
        const comparison_row& x = a[k];
        const comparison_row& y = b[k];
        EXPECT_EQ(x.terms, y.terms);
        for (std::size_t m = 0; m < method_count; ++m)
            EXPECT_EQ(wide_bits(x.value[m]), wide_bits(y.value[m])) << method_table[m].key;
        EXPECT_EQ(exact_bits(x.exact), exact_bits(y.exact));
        EXPECT_TRUE(x.exact_sum == y.exact_sum);
        EXPECT_EQ(x.exact_known, y.exact_known);
        EXPECT_EQ(exact_bits(x.series_value), exact_bits(y.series_value));
        EXPECT_EQ(wide_bits(x.correction), wide_bits(y.correction));
        EXPECT_EQ(x.correction_changed, y.correction_changed);
        EXPECT_EQ(x.ordinary_changed, y.ordinary_changed);
        EXPECT_EQ(x.ordinary_absorbed, y.ordinary_absorbed);
        EXPECT_TRUE(x.ordinary_partials == y.ordinary_partials);
        EXPECT_EQ(x.ordinary_partials_finite, y.ordinary_partials_finite);
        EXPECT_TRUE(x.magnitude_sum == y.magnitude_sum);
        EXPECT_EQ(wide_bits(x.magnitudes), wide_bits(y.magnitudes));
    }
}
