// The binary64 figures of the series over runs against the same accumulators
// fed every term, read off at the edges where the runs, their binades and
// the settling of the ordinary sum begin.
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compare/shortcuts/series_binary64_sums.h"
#include "support/build_kind.h"

namespace {

std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

TEST(SeriesBinary64Sums, RunsAgainstEveryTerm) {
    std::vector<std::int64_t> ends = {1, 2, 3, 1000, (1 << 21) - 1, (1 << 21) + 4097, (1 << 24) - 1, 1 << 24,
                                      (1 << 24) + 1, (1 << 24) + 3, (1 << 25) - 1, 1 << 25, (1 << 25) + 1,
                                      (1 << 25) + 2, (1 << 25) + 3, 50000000, (1 << 26) + 7};
    if (!address_sanitizer_build) ends.insert(ends.end(), {100000000, (1 << 27) + 1, (1 << 27) + 12345});
    for (const bool alternating : {false, true}) {
        series_binary64_sums runs(alternating), plain(alternating, evaluation::term_by_term);
        for (const std::int64_t end : ends) {
            SCOPED_TRACE(std::string(alternating ? "alternating" : "harmonic") + " to " + std::to_string(end));
            const series_binary64_row a = runs.advance_to(end), b = plain.advance_to(end);
            EXPECT_EQ(bits(a.wide.d.value()), bits(b.wide.d.value()));
            EXPECT_EQ(std::bit_cast<std::uint32_t>(a.ordinary.s), std::bit_cast<std::uint32_t>(b.ordinary.s));
            EXPECT_EQ(a.ordinary.changed, b.ordinary.changed);
            EXPECT_EQ(a.ordinary.absorbed, b.ordinary.absorbed);
            EXPECT_TRUE(a.ordinary.partials.value() == b.ordinary.partials.value());
        }
    }
}

}  // namespace
