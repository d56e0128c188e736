// The binary64 series' terms in vector lanes against the series' own rule,
// one term at a time: blocks that start on odd and even indices, short and
// whole, at the start and at the top of the shortcuts' range; the rows on
// one thread against the rows on every processor; and the rows' domain,
// checked where the build checks preconditions. (The rows against
// the term loop: tests/compare/rows/series_comparison_test.cc.)
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/binary_parts.h"
#include "base/require.h"
#include "compare/methods/format_series_terms.h"
#include "support/build_kind.h"
#include "compare/shortcuts/binary64_series_rows.h"
#include "compare/shortcuts/binary64_series_terms.h"

namespace {

TEST(Binary64SeriesTerms, AsTheSeriesRule) {
    const std::int64_t top = binary64_series_shortcut_limit;
    const std::int64_t firsts[] = {1, 2, 1001, 1 << 20, top - 5000, top - binary64_block_terms + 1};
    const std::int32_t counts[] = {1, 3, 17, binary64_block_terms};
    for (const bool alternating : {false, true})
        for (const std::int64_t first : firsts)
            for (const std::int32_t count : counts) {
                std::vector<double> block(static_cast<std::size_t>(count));
                write_binary64_series_terms(first, count, alternating, block.data());
                for (std::int32_t j = 0; j < count; ++j)
                    ASSERT_EQ(bits_of(block[static_cast<std::size_t>(j)]),
                              bits_of(format_series_term<binary64_arithmetic>(first + j, alternating)))
                        << "term " << first + j << (alternating ? ", alternating" : "");
            }
}

// The threads take the same steps: one thread gives every field of every
// row as many do.
TEST(Binary64SeriesRows, OneThreadAsMany) {
    const std::int32_t decades = address_sanitizer_build ? 7 : 8;
    for (const bool alternating : {false, true}) {
        SCOPED_TRACE(alternating ? "alternating" : "harmonic");
        const std::vector<binary64_series_row> one = binary64_series_rows(decades, alternating, false, {});
        const std::vector<binary64_series_row> many = binary64_series_rows(decades, alternating, true, {});
        ASSERT_EQ(one.size(), many.size());
        for (std::size_t k = 0; k < one.size(); ++k) {
            SCOPED_TRACE("row " + std::to_string(k + 1));
            const binary64_series_row& a = one[k];
            const binary64_series_row& b = many[k];
            for (const auto value : {&binary64_series_row::ordinary, &binary64_series_row::compensated,
                                     &binary64_series_row::kahan, &binary64_series_row::neumaier,
                                     &binary64_series_row::sum_k3, &binary64_series_row::wider,
                                     &binary64_series_row::pairwise, &binary64_series_row::correction})
                EXPECT_EQ(bits_of(a.*value), bits_of(b.*value));
            EXPECT_EQ(a.correction_changed, b.correction_changed);
            EXPECT_EQ(a.ordinary_changed, b.ordinary_changed);
            EXPECT_EQ(a.ordinary_absorbed, b.ordinary_absorbed);
            EXPECT_TRUE(a.exact_sum == b.exact_sum);
            EXPECT_TRUE(a.magnitude_sum == b.magnitude_sum);
            EXPECT_TRUE(a.ordinary_partials == b.ordinary_partials);
        }
    }
}

TEST(Binary64SeriesRows, RefuseCountsBeyondTheShortcutsReach) {
    if (!preconditions_checked) GTEST_SKIP() << "this build does not check preconditions";
    EXPECT_THROW(binary64_series_rows(10, false, true, {}), precondition_failure);  // 10^10 > 2^30
    EXPECT_EQ(binary64_series_rows(2, true, true, {}).size(), 2u);
}

}  // namespace
