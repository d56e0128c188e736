// The series rows of every format taken by runs (binary16, bfloat16, e4m3,
// e5m2, tf32, custom formats), the runs of equal terms (with shortcuts)
// against every term through every method (term_by_term): every field of
// every row, bit for bit, for both series at 10^1 .. 10^7 terms. Past 2^p
// the terms come in runs; binary16's are 0 from 65520 on, e5m2's from 61440,
// e4m3's NaN from 465, custom:6,-2,9's 0 from 254 (by underflow);
// custom:16,-30,30's wider sum walks in binary64, custom:11,-100,100's in
// binary32.
#include <vector>

#include <gtest/gtest.h>

#include "compare/formats/custom_format.h"
#include "compare/rows/format_comparison.h"
#include "support/build_kind.h"
#include "tests/compare/rows/same_rows.h"

namespace {

TEST(FormatSeriesRows, RunsAgainstThePlainPath) {
    const std::int32_t most = address_sanitizer_build ? 5 : 7;
    struct format_case {
        const char* name;
        std::int32_t decades;  // (a custom format's plain path is the slowest: 10^6 terms)
    };
    for (const auto& [name, decades] : {format_case{"binary16", most}, format_case{"bfloat16", most},
                                        format_case{"e4m3", most}, format_case{"e5m2", most}, format_case{"tf32", most},
                                        format_case{"custom:6,-2,9", 6}, format_case{"custom:16,-30,30", 6},
                                        format_case{"custom:11,-100,100", 6}}) {
        number_format format = number_format::custom;
        if (!format_named(name, format)) set_custom_format(parse_custom_format(name).facts);
        for (const bool alternating : {false, true}) {
            SCOPED_TRACE(std::string(name) + (alternating ? ", alternating" : ", harmonic"));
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
