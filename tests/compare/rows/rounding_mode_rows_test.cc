// The rows of a comparison in the directed modes against plain loops written
// here and run under the processor's own rounding in that mode (fesetround):
// the hardware's binary32 and binary64 operations are each the exact result
// rounded once, so every method's steps on a list must match; the series'
// stopping and overflowing points (binary32 toward zero stops after term
// 1,048,577 at 14.0178156; bfloat16 and binary16 rounded up overflow, at
// term 16,148 in bfloat16). For the 16-bit formats a loop in binary32 rounds
// each binary32 result again in the same direction, which is one rounding
// (a directed rounding of a directed rounding to more bits in the same
// direction is the directed rounding itself). And the rows in a stochastic
// mode: the same on one thread as on two, the same rows read off at any
// decade.
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compare/input_run.h"
#include "compare/rows/format_comparison.h"
#include "support/build_kind.h"
#include "tests/compare/rows/same_rows.h"
#include "support/processor_rounding.h"

namespace {


int fe_mode_of(rounding_mode m) {
    switch (m) {
        case rounding_mode::toward_zero: return FE_TOWARDZERO;
        case rounding_mode::upward: return FE_UPWARD;
        case rounding_mode::downward: return FE_DOWNWARD;
        default: break;
    }
    return FE_TONEAREST;
}

// The methods written plainly, each step one hardware operation, in the
// order the published algorithms give them.
template <class T>
struct plain_sums {
    T ordinary, compensated, kahan, neumaier, sum_k3;
};

template <class T>
[[gnu::optimize("rounding-math")]] plain_sums<T> plain_loops(const std::vector<double>& values, int mode) {
    processor_rounding under(mode);
    const auto two_sum = [](T a, T b, T& x, T& y) {
        x = a + b;
        const T z = x - a;
        y = (a - (x - z)) + (b - z);
    };
    T s = static_cast<T>(values[0]), c = 0;                // compensated (and ordinary: s)
    T ks = s, kc = 0;                                      // Kahan
    T ns = s, nc = 0;                                      // Neumaier
    T s1 = -T(0), u = 0, r = 0, y1 = 0, y2 = 0;            // SumK, K = 3
    two_sum(s1, s, s1, y1);
    two_sum(u, y1, u, y2);
    r = r + y2;
    for (std::size_t i = 1; i < values.size(); ++i) {
        const auto x = static_cast<T>(values[i]);
        T y;
        two_sum(s, x, s, y);
        c = c + y;
        const T ky = x - kc, kt = ks + ky;
        kc = (kt - ks) - ky;
        ks = kt;
        const T nt = ns + x;
        nc = nc + (std::fabs(ns) >= std::fabs(x) ? (ns - nt) + x : (x - nt) + ns);
        ns = nt;
        two_sum(s1, x, s1, y1);
        two_sum(u, y1, u, y2);
        r = r + y2;
    }
    T kx, ky;
    two_sum(u, s1, kx, ky);
    return {s, s + c, ks, ns + nc, (r + ky) + kx};
}

TEST(RoundingModeRows, DirectedListsAgainstTheHardwaresOwnRounding) {
    std::uint64_t state = 99;
    std::vector<double> values32, values64;
    for (int i = 0; i < 20000; ++i) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        const double v = std::ldexp(static_cast<double>(state >> 11), -53) - 0.5;
        const int scale = static_cast<int>(state >> 58) - 24;  // magnitudes 2^-25 .. 2^39, both signs
        values32.push_back(static_cast<binary32>(std::ldexp(v, scale)));
        values64.push_back(std::ldexp(v, scale) + std::ldexp(v, scale - 30));
    }
    for (const rounding_mode mode : {rounding_mode::toward_zero, rounding_mode::upward, rounding_mode::downward}) {
        SCOPED_TRACE(name_of(mode));
        const plain_sums<binary32> want32 = plain_loops<binary32>(values32, fe_mode_of(mode));
        const plain_sums<double> want64 = plain_loops<double>(values64, fe_mode_of(mode));
        comparison_row r32, r64;
        ASSERT_TRUE(compare_list_in({number_format::fp32, mode}, values32, r32, {}));
        ASSERT_TRUE(compare_list_in({number_format::fp64, mode}, values64, r64, {}));
        const auto expect = [](const comparison_row& row, const auto& want) {
            EXPECT_EQ(row.of(method::ordinary), static_cast<double>(want.ordinary));
            EXPECT_EQ(row.of(method::compensated), static_cast<double>(want.compensated));
            EXPECT_EQ(row.of(method::kahan), static_cast<double>(want.kahan));
            EXPECT_EQ(row.of(method::neumaier), static_cast<double>(want.neumaier));
            EXPECT_EQ(row.of(method::sum_k3), static_cast<double>(want.sum_k3));
        };
        expect(r32, want32);
        expect(r64, want64);
    }
}

// A positive binary32 rounded to a narrow format upward or toward zero,
// plainly: its spacing there, and the multiple of it above or below.
double narrow_directed(double x, int p, int e_min, int e_max, bool up) {
    if (x == 0 || std::isinf(x)) return x;
    const double spacing = std::ldexp(1.0, std::max(std::ilogb(x) - p + 1, e_min - p + 1));
    const double r = (up ? std::ceil(x / spacing) : std::floor(x / spacing)) * spacing;
    const double largest = std::ldexp(std::ldexp(1.0, p) - 1, e_max - p + 1);
    return r > largest ? (up ? HUGE_VAL : largest) : r;
}

// The harmonic series' ordinary sum in a narrow format, in binary32 under the
// hardware's rounding `up` or toward zero, each result rounded again so: the
// last term that changed it, and its value.
struct stop_point {
    std::int64_t last_change;
    double value;
};
[[gnu::optimize("rounding-math")]] stop_point narrow_harmonic(std::int64_t n, int p, int e_min, int e_max, bool up) {
    processor_rounding under(up ? FE_UPWARD : FE_TOWARDZERO);
    const auto in_format = [&](binary32 x) {
        return static_cast<binary32>(narrow_directed(static_cast<double>(x), p, e_min, e_max, up));
    };
    binary32 s = 0;
    stop_point stop{0, 0};
    for (std::int64_t i = 1; i <= n; ++i) {
        const binary32 d = in_format(static_cast<binary32>(i));
        const binary32 t = in_format(1.0f / d);
        const binary32 next = in_format(s + t);
        if (next != s) stop.last_change = i;
        s = next;
    }
    stop.value = static_cast<double>(s);
    return stop;
}

[[gnu::optimize("rounding-math")]] stop_point binary32_harmonic_toward_zero(std::int64_t n) {
    processor_rounding under(FE_TOWARDZERO);
    binary32 s = 0;
    stop_point stop{0, 0};
    for (std::int64_t i = 1; i <= n; ++i) {
        const binary32 next = s + 1.0f / static_cast<binary32>(i);
        if (next != s) stop.last_change = i;
        s = next;
    }
    stop.value = s;
    return stop;
}

TEST(RoundingModeRows, StoppingAndOverflowingPoints) {
    // binary32 toward zero stops at 14.0178156: term 2^20 = 1,048,576 is the
    // last to change it (1 / 2^20 is its spacing there), 1,048,577 the first
    // it absorbs, and every later one too.
    {
        const std::vector<comparison_row> rows =
            compare_series_in({number_format::fp32, rounding_mode::toward_zero}, {}, 7, false);
        const stop_point want = binary32_harmonic_toward_zero(10000000);
        EXPECT_EQ(want.last_change + 1, 1048577);
        char text[32];
        std::snprintf(text, sizeof text, "%.9g", want.value);
        EXPECT_STREQ(text, "14.0178156");
        EXPECT_EQ(rows[6].of(method::ordinary), want.value);
        EXPECT_EQ(rows[6].ordinary_changed, want.last_change);
        EXPECT_EQ(rows[5].ordinary_changed, 1000000);  // still moving at 10^6
    }
    // Rounded up, the 16-bit formats' sums never stop: they overflow (bfloat16
    // at term 16,148), and stay infinite.
    struct narrow_case {
        number_format format;
        int p, e_min, e_max;
        std::int64_t overflow_at;  // 0: not asserted, the loop's
    };
    for (const narrow_case c : {narrow_case{number_format::bf16, 8, -126, 127, 16148},
                                narrow_case{number_format::fp16, 11, -14, 15, 0}}) {
        SCOPED_TRACE(traits_of(c.format).name);
        const std::vector<comparison_row> rows = compare_series_in({c.format, rounding_mode::upward}, {}, 5, false);
        const stop_point want = narrow_harmonic(100000, c.p, c.e_min, c.e_max, true);
        EXPECT_TRUE(std::isinf(want.value));
        if (c.overflow_at != 0) {
            EXPECT_EQ(want.last_change, c.overflow_at);
        }
        EXPECT_EQ(rows[4].of(method::ordinary), INFINITY);
        EXPECT_EQ(rows[4].ordinary_changed, want.last_change);
        // Toward zero they stop: where the plain loop stops too.
        const std::vector<comparison_row> down = compare_series_in({c.format, rounding_mode::toward_zero}, {}, 5, false);
        const stop_point stops = narrow_harmonic(100000, c.p, c.e_min, c.e_max, false);
        EXPECT_EQ(down[4].of(method::ordinary), stops.value);
        EXPECT_EQ(down[4].ordinary_changed, stops.last_change);
        EXPECT_LT(stops.last_change, 100000);
    }
}

// A stochastic comparison's numbers come from its streams alone: one thread
// or two make the same row, a series' rows read off at 10^3 are the same
// whether the run goes on to 10^4 or not, and another seed or trial gives
// other numbers.
TEST(RoundingModeRows, StochasticRowsDependOnTheSeedAlone) {
    std::uint64_t state = 7;
    std::vector<double> random;
    for (int i = 0; i < 3000; ++i) random.push_back(std::ldexp(static_cast<double>((state = mix64(state)) >> 11), -53));
    for (const rounding_mode mode : {rounding_mode::stochastic, rounding_mode::stochastic_equal}) {
        for (const number_format format : every_number_format) {
            SCOPED_TRACE(std::string(traits_of(format).name) + " " + name_of(mode));
            const arithmetic_policy policy{format, mode};
            // The numbers held in the format, rounded to nearest.
            std::vector<double> values;
            const values_format to_nearest = values_format_of(format);
            for (const double v : random) values.push_back(format == number_format::fp64 ? v : rounded_in_format(v, to_nearest));
            const draw_setup setup{42, 3, 0};
            comparison_row one, two, other;
            ASSERT_TRUE(compare_list_in(policy, values, one, setup, false));
            ASSERT_TRUE(compare_list_in(policy, values, two, setup, true));
            expect_same_rows({one}, {two});
            ASSERT_TRUE(compare_list_in(policy, values, other, {42, 4, 0}, true));
            // (Two trials' ordinary sums alone may meet: their random walks
            // spread over a few ulps only.)
            EXPECT_NE(one.value, other.value);
            const std::vector<comparison_row> three = compare_series_in(policy, setup, 3, true);
            const std::vector<comparison_row> four = compare_series_in(policy, setup, 4, true);
            expect_same_rows(three, {four.begin(), four.begin() + 3});
        }
    }
}

// In every mode that draws nothing the 16-bit formats' series by runs of
// equal terms (each method by its stretches, the pairwise trees by their
// subtrees, the exact sum by whole multiples) are the term loop's, field by
// field, past where their runs begin (2^11, 2^8) and past binary16's
// largest number (65504, where i's rounding overflows or stops); binary32's
// and binary64's rows are the plain loop's either way.
TEST(RoundingModeRows, DeterministicRowsTheSameEitherWay) {
    for (const rounding_mode mode :
         {rounding_mode::toward_zero, rounding_mode::upward, rounding_mode::downward, rounding_mode::to_odd}) {
        for (const number_format format : every_number_format) {
            const bool narrow = format == number_format::fp16 || format == number_format::bf16;
            for (const bool alternating : {false, true}) {
                SCOPED_TRACE(std::string(traits_of(format).name) + " " + name_of(mode) +
                             (alternating ? " alternating" : " harmonic"));
                const arithmetic_policy policy{format, mode};
                const std::int32_t decades = narrow && !address_sanitizer_build ? 6 : 4;
                expect_same_rows(compare_series_in(policy, {}, decades, alternating, {}, evaluation::shortcuts),
                                 compare_series_in(policy, {}, decades, alternating, {}, evaluation::term_by_term));
            }
        }
    }
}

}  // namespace
