// A list's prefixes in one pass against each prefix cut off and compared on
// its own: every field of every row, bit for bit, on the random lists that
// part the row paths (zeros of both signs, subnormals, cancellation,
// infinities and NaNs from some prefix on, overflow), on every path (the
// shared chain, method by method with sumerr's engine or the table's forms,
// the plain path), in every format; the plain path of the prefixes (each
// made alone) against their one pass.
#include <cmath>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compare/rows/format_comparison.h"
#include "compare/rows/list_comparison.h"
#include "compare/rows/prefix_points.h"
#include "tests/compare/rows/random_lists.h"
#include "tests/compare/rows/same_rows.h"

namespace {

using namespace random_lists;

// The rows' counts the tests take for a list of n values: both rules of
// --prefixes, a single row, and on short lists a row for every prefix.
std::vector<std::vector<std::int64_t>> prefix_sets(std::int64_t n) {
    std::vector<std::vector<std::int64_t>> sets{prefix_ends(n, 0), prefix_ends(n, 1)};
    if (n >= 7) sets.push_back(prefix_ends(n, 7));
    if (n <= 129) sets.push_back(prefix_ends(n, n));
    return sets;
}

std::string counts_text(std::span<const std::int64_t> ends) {
    std::string text;
    for (const std::int64_t e : ends) {
        if (!text.empty()) text += ' ';
        text += std::to_string(e);
    }
    return text;
}

struct row_path {
    const char* name;
    evaluation how;
    sumerr_sums_from from;
};

// binary32's paths: the shared chain (shortcuts), and method by method with
// sumerr's sums from its engine or from the table (the plain path).
constexpr row_path binary32_paths[] = {
    {"shared chain", evaluation::shortcuts, sumerr_sums_from::engine},
    {"plain, sumerr's engine", evaluation::term_by_term, sumerr_sums_from::engine},
    {"plain, the table's forms", evaluation::term_by_term, sumerr_sums_from::table},
};

TEST(ListPrefixes, Binary32EachRowIsTheListCutThere) {
    std::mt19937_64 rng(20270103);
    for_each_random_list(
        rng, false,
        [](const std::vector<float>& x) {
            for (const std::vector<std::int64_t>& ends : prefix_sets(static_cast<std::int64_t>(x.size()))) {
                SCOPED_TRACE("rows at " + counts_text(ends));
                std::vector<comparison_row> fast;
                for (const row_path& path : binary32_paths) {
                    SCOPED_TRACE(path.name);
                    const std::vector<comparison_row> rows =
                        compare_list_prefixes(x.data(), ends, true, path.how, path.from);
                    std::vector<comparison_row> cut;
                    for (const std::int64_t e : ends)
                        cut.push_back(compare_list(x.data(), static_cast<std::int32_t>(e), false, path.how, path.from));
                    expect_same_rows(rows, cut);
                    // The plain path's rows, each prefix made alone, are the one pass's.
                    if (fast.empty()) fast = rows;
                    expect_same_rows(rows, fast);
                }
            }
        },
        {1, 2, 9, 10, 11, 129, 3001});
}

// A format's facts for its random numbers: its precision, its smallest
// normal exponent, and the exponents the numbers take.
struct format_numbers {
    number_format format;
    int precision, min_normal, lowest, highest;
};

// `n` random numbers of the format, m 2^(e - p + 1) with m below 2^p and e
// from `lowest` to `highest`, cut to whole multiples of the subnormal spacing
// (an exact scaling and truncation in binary64), either sign, some 0.
std::vector<double> random_numbers(std::mt19937_64& rng, std::size_t n, const format_numbers& f) {
    const double spacing = std::ldexp(1.0, f.min_normal - f.precision + 1);
    std::vector<double> x(n);
    for (double& v : x) {
        const auto m = static_cast<double>(rng() >> (64 - f.precision));
        const int e = f.lowest + static_cast<int>(rng() % static_cast<unsigned>(f.highest - f.lowest + 1));
        v = rng() % 16 == 0 ? 0.0 : std::ldexp(m, e - f.precision + 1);
        if (std::fabs(v) < std::ldexp(1.0, f.min_normal)) v = std::trunc(v / spacing) * spacing;
        if (rng() & 1) v = -v;
    }
    return x;
}

TEST(ListPrefixes, EveryFormatEachRowIsTheListCutThere) {
    const format_numbers formats[] = {
        // Subnormals and overflow of each format among the values.
        {number_format::fp16, 11, -14, -24, 15},
        {number_format::bf16, 8, -126, -133, 127},
        {number_format::fp32, 24, -126, -149, 127},
        {number_format::fp64, 53, -1022, -1074, 1023},
        // Sums that cancel and carry: values of a few binades.
        {number_format::fp16, 11, -14, -2, 4},
        {number_format::fp64, 53, -1022, -30, 30},
    };
    std::mt19937_64 rng(20270104);
    for (const auto& f : formats) {
        SCOPED_TRACE(traits_of(f.format).name + std::string(", exponents ") + std::to_string(f.lowest) + " to " +
                     std::to_string(f.highest));
        for (const std::size_t n : {1u, 10u, 101u, 2500u}) {
            const std::vector<double> x = random_numbers(rng, n, f);
            for (const std::vector<std::int64_t>& ends : prefix_sets(static_cast<std::int64_t>(n))) {
                SCOPED_TRACE(std::to_string(n) + " values, rows at " + counts_text(ends));
                std::vector<comparison_row> fast;
                for (const evaluation how : {evaluation::shortcuts, evaluation::term_by_term}) {
                    std::vector<comparison_row> rows;
                    ASSERT_TRUE(compare_list_prefixes_in(f.format, x.data(), ends, rows, true, how));
                    std::vector<comparison_row> cut(ends.size());
                    for (std::size_t j = 0; j < ends.size(); ++j) {
                        const std::vector<double> prefix(x.begin(), x.begin() + ends[j]);
                        ASSERT_TRUE(compare_list_in(f.format, prefix, cut[j], false, how));
                    }
                    expect_same_rows(rows, cut);
                    if (fast.empty()) fast = rows;
                    expect_same_rows(rows, fast);
                }
            }
        }
    }
}

// The edges: a list of no values has its one row of no terms; an infinity
// or a NaN as the very first or last value of a prefix, the sum of the
// magnitudes NaN only from the prefix that holds a NaN.
TEST(ListPrefixes, EdgesOfTheCounts) {
    const std::vector<std::int64_t> none{0};
    const std::vector<comparison_row> empty = compare_list_prefixes(nullptr, none);
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0].terms, 0);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<std::vector<float>> lists = {
        {inf, 1.0f, 2.0f}, {1.0f, 2.0f, inf}, {1.0f, inf, nan, 3.0f, -inf}, {nan, -0.0f}, {-0.0f, -0.0f, 0.0f},
        {big, big, -big, -big, 1.0f},
    };
    for (const std::vector<float>& x : lists) {
        SCOPED_TRACE(::testing::PrintToString(x));
        const auto n = static_cast<std::int64_t>(x.size());
        const std::vector<std::int64_t> ends = prefix_ends(n, n);
        const std::vector<comparison_row> rows = compare_list_prefixes(x.data(), ends);
        std::vector<comparison_row> cut;
        for (const std::int64_t e : ends) cut.push_back(compare_list(x.data(), static_cast<std::int32_t>(e), false));
        expect_same_rows(rows, cut);
    }
}

}  // namespace
