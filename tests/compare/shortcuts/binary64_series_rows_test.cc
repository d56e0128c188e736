// The binary64 series' terms in vector lanes against the series' own rule,
// one term at a time: blocks that start on odd and even indices, short and
// whole, at the start and at the top of the shortcuts' range; and the rows'
// domain, checked where the build checks preconditions. (The rows against
// the term loop: tests/compare/rows/series_comparison_test.cc.)
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "base/binary_parts.h"
#include "base/require.h"
#include "compare/methods/format_series_terms.h"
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

TEST(Binary64SeriesRows, RefuseCountsBeyondTheShortcutsReach) {
    if (!preconditions_checked) GTEST_SKIP() << "this build does not check preconditions";
    EXPECT_THROW(binary64_series_rows(10, false, {}), precondition_failure);  // 10^10 > 2^30
    EXPECT_EQ(binary64_series_rows(2, true, {}).size(), 2u);
}

}  // namespace
