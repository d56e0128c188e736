// binary16's and bfloat16's series rows, the runs of equal terms (with
// shortcuts) against every term through every method (term_by_term): every
// field of every row, bit for bit, for both series at 10^1 .. 10^7 terms.
// Past 2^11 (binary16) and 2^8 (bfloat16) the terms come in runs; binary16's
// are 0 from 65520 on.
#include <vector>

#include <gtest/gtest.h>

#include "compare/rows/format_comparison.h"
#include "support/build_kind.h"
#include "tests/compare/rows/same_rows.h"

namespace {

TEST(FormatSeriesRows, RunsAgainstThePlainPath) {
    const std::int32_t decades = address_sanitizer_build ? 5 : 7;
    for (const number_format format : {number_format::fp16, number_format::bf16}) {
        for (const bool alternating : {false, true}) {
            SCOPED_TRACE(std::string(traits_of(format).name) + (alternating ? ", alternating" : ", harmonic"));
            const std::vector<comparison_row> fast =
                compare_series_in(format, decades, alternating, {}, evaluation::shortcuts);
            const std::vector<comparison_row> plain =
                compare_series_in(format, decades, alternating, {}, evaluation::term_by_term);
            expect_same_rows(fast, plain);
        }
    }
}

// The progress reports of a long run: rows and terms never go back, and the
// last one tells every row and every term, either way.
TEST(FormatSeriesRows, ProgressReachesTheEnd) {
    for (const evaluation how : {evaluation::shortcuts, evaluation::term_by_term}) {
        std::int32_t rows = 0;
        std::int64_t terms = 0;
        bool ordered = true;
        compare_series_in(
            number_format::bf16, 6, false,
            [&](std::int32_t r, std::int64_t t) {
                ordered = ordered && r >= rows && t >= terms;
                rows = r;
                terms = t;
            },
            how);
        EXPECT_TRUE(ordered);
        EXPECT_EQ(rows, 6);
        EXPECT_EQ(terms, 1000000);
    }
}

}  // namespace
