// The figures a row derives from its sums (S = sum |x|, the condition number,
// every method's bound, the classic gamma(n - 1) S and the running bound)
// against exact rationals: worked out by exact_figures.py (Python's
// fractions, none of the program's code) on random lists that reach both ends
// of every format's range, and by their exact values on the lists where
// binary64 accumulation had them wrong; the series' S and running bound
// against their exact sums, to 10^9 terms.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compare/formats/custom_format.h"
#include "compare/formats/number_format.h"
#include "compare/rows/format_comparison.h"
#include "compare/rows/list_comparison.h"
#include "compare/rows/method_table.h"
#include "compare/rows/row_figures.h"
#include "compare/rows/series_comparison.h"
#include "support/build_kind.h"
#include "support/child_process.h"
#include "support/temp_folder.h"
#include "tests/compare/figures/format_values.h"

namespace {

const double inf = std::numeric_limits<double>::infinity();

std::string hex(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%a", v);
    return text;
}

// What the script compares: S, the condition number, the bounds of the
// methods `summed` in their order, the classic bound and the running bound.
std::vector<double> shown_figures(const comparison_row& row, const method_set& summed = default_methods()) {
    const row_figures f = figures_of(row);
    std::vector<double> shown = {row.magnitudes, f.condition};
    // (A method not computed, iFastSum beyond its argument, has no bound.)
    for (std::size_t m = 0; m < method_count; ++m) {
        if (summed[m]) shown.push_back(f.bound_ulps[m]);
    }
    shown.push_back(f.ordinary_gamma_bound_ulps);
    shown.push_back(f.ordinary_running_bound_ulps);
    return shown;
}

// Every method, with blocks of 3 (several blocks in every list of more than
// three values).
method_choice every_method() {
    method_choice every;
    every.shown.fill(true);
    every.parameters.block = 3;
    return every;
}

// One line of the script's input for a list and its row; and the lines of
// the same row with SumK's K = 2 (Sum2's bound), 5 and sumk_max (the widest
// bound of all, gamma(2n-2)^12 S).
std::string check_line(number_format format, const std::vector<double>& values, const comparison_row& row) {
    std::string line = std::string(traits_of(format).name) + ' ' + std::to_string(figures_of(row).pairwise_depth) +
                       ' ' + std::to_string(row.parameters.block) + ' ' + std::to_string(row.parameters.sumk);
    for (const double v : values) line += ' ' + hex(v);
    line += " |";
    for (const double v : shown_figures(row, every_method().shown)) line += ' ' + hex(v);
    return line + '\n';
}
std::string check_lines(number_format format, const std::vector<double>& values, const comparison_row& row) {
    std::string lines = check_line(format, values, row);
    for (const int k : {2, 5, sumk_max}) {
        comparison_row with_k = row;
        with_k.parameters.sumk = k;
        lines += check_line(format, values, with_k);
    }
    return lines;
}

TEST(ExactFigures, AgainstExactRationalsAtBothEndsOfEveryFormat) {
    const std::string python = program_on_path("python3");
    if (python.empty()) GTEST_SKIP() << "no python3 on PATH: the exact rationals are worked out by its fractions";
    std::string lines;
    std::size_t count = 0;
    for (const number_format format :
         {number_format::fp16, number_format::bf16, number_format::fp32, number_format::fp64, number_format::e4m3,
          number_format::e5m2, number_format::tf32, number_format::custom}) {
        // The custom format: 17 bits (its wider format binary64), a range of its own.
        if (format == number_format::custom) set_custom_format(parse_custom_format("custom:17,-60,40").facts);
        format_values values(format, 20270127 + static_cast<std::uint64_t>(format));
        for (const shape s : {shape::anywhere, shape::near_overflow, shape::near_zero, shape::both_ends,
                              shape::cancelling, shape::one_sign}) {
            for (int k = 0; k < 60; ++k) {
                const std::vector<double> x = values.list(s);
                comparison_row row;
                ASSERT_TRUE(compare_list_in(format, x, row, true, evaluation::shortcuts, every_method()));
                lines += check_lines(format, x, row);
                ++count;
                if (format != number_format::fp32) continue;
                // binary32's own path, sumerr's sums: the same figures.
                const std::vector<binary32> terms(x.begin(), x.end());
                lines += check_lines(format, x,
                                     compare_list(terms.data(), static_cast<std::int32_t>(terms.size()), false,
                                                  evaluation::shortcuts, sumerr_sums_from::engine, every_method()));
                ++count;
            }
        }
        // Lists long enough for 4 n u, n u and (n - 1) u to pass 1 in the
        // 16-bit formats, where SumK's, the compensated sum's and the
        // classic bound end (and with blocks of 3, FABsum's m u); numpy's
        // second chunk.
        for (const std::size_t n : {64, 65, 256, 257, 512, 513, 2048, 2049, 2050, 6145, 6146, 8193}) {
            const std::vector<double> x = values.list(n % 2 == 0 ? shape::one_sign : shape::anywhere, n);
            comparison_row row;
            ASSERT_TRUE(compare_list_in(format, x, row, true, evaluation::shortcuts, every_method()));
            lines += check_lines(format, x, row);
            ++count;
        }
    }
    temp_folder dir;
    child_setup setup;
    setup.args = {python, std::string(SUMERR_SOURCE_DIR) + "/tests/compare/figures/exact_figures.py", "--check",
                  dir.write("figures.txt", lines)};
    setup.timeout_seconds = 300;
    const child_result r = run_child(setup);
    EXPECT_EQ(r.exit_status, 0) << r.err << r.out;
    EXPECT_EQ(r.out, "") << count << " rows checked";
}

// The lists where binary64 accumulation went wrong, the figures by their
// exact values (exact_figures.py gives them): a binary64 S beyond binary64's
// range, bounds near and below 2^-1022, Kahan's estimate for one value.
TEST(ExactFigures, ListsWhereBinary64AccumulationWentWrong) {
    struct figures_case {
        const char* name;
        number_format format;
        std::vector<double> values;
        std::vector<double> expected;  // as shown_figures
    };
    const figures_case cases[] = {
        {"S beyond binary64's range, nothing overflowed",
         number_format::fp64,
         {1.5e308, -1.5e308, 1.5e308, -1.4e308},
         {inf, 0x1.d800000000003p+5, 0x1.3b12098f33c57p+7, 0x1.c7b1f3cac7609p-1, 0x1.a4180cbeefb1fp+6,
          0x1.c7b1f3cac7609p-1, 0x1.3b12098f33c59p+7, 0x1.c7b1f3cac7448p-1, 0x1.c7b1f3cac7431p-1,
          0x1.3b12098f33c57p+7, 0x1.3b12098f33c57p+7, 0x1.3b12098f33c57p+7, 0x1.c7b1f3cac743p+0, 0.5, 0.5,
          0x1.3b12098f33c59p+7, 0x1.c7b1f3cac7433p+3}},
        {"near and below 2^-1022",
         number_format::fp64,
         {1.3e-307, -1.2e-307, 1e-320},
         {0x1.6789e3750f88ep-1019, 0x1.8ffffffffe5a4p+4, 0x1.6789e3750f88ep+3, 0x1.cc359e067c33ap-3,
          0x1.6789e3750f88ep+3, 0x1.cc359e067c33ap-3, 0x1.6789e3750f88fp+3, 0x1.cc359e067c2ebp-3, 0.5,
          0x1.6789e3750f88ep+3, 0x1.6789e3750f88ep+3, 0x1.6789e3750f88ep+3, 0x1.cc359e067c2ep-2, 0.5, 0.5,
          0x1.6789e3750f88fp+3, 0x1.cc359e067b310p-2}},
        {"one value: Kahan's 2 u S",
         number_format::fp32,
         {2.5},
         {2.5, 1, 0, 0.625, 1.25, 0.625, 0, 0.625, 0.625, 0, 0, 0, 1.25, 0.5, 0.5, 0, 0}},
    };
    // With the methods that need every term at once.
    method_choice whole_list;
    for (const method m : {method::increasing, method::decreasing, method::permuted, method::priest, method::ifastsum})
        whole_list.shown[index_of(m)] = true;
    for (const figures_case& c : cases) {
        SCOPED_TRACE(c.name);
        comparison_row row;
        ASSERT_TRUE(compare_list_in(c.format, c.values, row, true, evaluation::shortcuts, whole_list));
        const std::vector<double> shown = shown_figures(row, whole_list.shown);
        ASSERT_EQ(shown.size(), c.expected.size());
        for (std::size_t k = 0; k < shown.size(); ++k) EXPECT_EQ(hex(shown[k]), hex(c.expected[k])) << k;
    }
}

// S of both series is the exact sum of the harmonic terms (the series'
// terms' magnitudes), rounded once; the running bound is u times the exact
// sum of the ordinary sum's partial sums. That sum is formed here by the
// rule: every partial sum of the first 2^21 - 1 terms is a binary32 number
// between 1 and 16, so their sum (below 2^25, in steps of 2^-23) is exact in
// binary128; from there every term is absorbed (term 2^21 is half an ulp
// of the sum, a tie lost to the even sum, and the later terms are smaller),
// so each later partial sum is the last one again.
TEST(ExactFigures, SeriesFiguresAgainstTheirExactSums) {
    const std::int32_t decades = address_sanitizer_build ? 7 : 9;
    const std::vector<comparison_row> harmonic = compare_series(decades, false, true);
    const std::vector<comparison_row> alternating = compare_series(decades, true, true);
    constexpr std::int32_t moving = (1 << 21) - 1;
    float s = 1.0f;
    binary128 partials = 0;
    for (std::int32_t i = 2; i <= moving; ++i) {
        s += 1.0f / static_cast<float>(i);
        partials += static_cast<binary128>(s);
    }
    ASSERT_EQ(s + 1.0f / static_cast<float>(moving + 1), s);
    for (std::size_t k = 0; k < harmonic.size(); ++k) {
        SCOPED_TRACE("10^" + std::to_string(k + 1));
        EXPECT_TRUE(harmonic[k].magnitude_sum == harmonic[k].exact_sum);
        EXPECT_TRUE(alternating[k].magnitude_sum == harmonic[k].exact_sum);
        EXPECT_EQ(alternating[k].magnitudes, static_cast<double>(harmonic[k].exact));
        if (harmonic[k].terms < moving) continue;
        // u P / ulp, with u = 2^-24 and the ulp of the exact sum (between 16
        // and 32 from 10^7 terms on) 2^-19: P 2^-5, exact in binary128 and
        // rounded once.
        const binary128 all = partials + static_cast<binary128>(harmonic[k].terms - moving) * static_cast<binary128>(s);
        EXPECT_EQ(figures_of(harmonic[k]).ordinary_running_bound_ulps, static_cast<double>(all * 0x1p-5Q));
    }
    if (decades >= 8) {
        EXPECT_EQ(harmonic[7].magnitudes, 18.997896479461851);
    }
    // The other formats' series likewise, their terms summed one by one.
    for (const number_format format : {number_format::fp16, number_format::bf16, number_format::fp64}) {
        SCOPED_TRACE(traits_of(format).name);
        const std::vector<comparison_row> h = compare_series_in(format, 4, false);
        const std::vector<comparison_row> a = compare_series_in(format, 4, true);
        for (std::size_t k = 0; k < h.size(); ++k) {
            EXPECT_TRUE(h[k].magnitude_sum == h[k].exact_sum);
            EXPECT_TRUE(a[k].magnitude_sum == h[k].exact_sum);
        }
    }
    if (decades == 9) {
        EXPECT_EQ(hex(figures_of(harmonic[8]).ordinary_running_bound_ulps), hex(481284233.3384806));
    }
}

}  // namespace
