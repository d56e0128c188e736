// The companion's other formats: the rounding of binary32 to binary16,
// bfloat16, e4m3, e5m2 and tf32 against an independent rounding in binary64
// arithmetic; the decimal read once into a narrow format; the harmonic
// series' stagnation in each format against the published figures and a
// plain loop; the program.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "compare/formats/narrow_rounding.h"
#include "compare/input/decimal_in_format.h"
#include "compare/methods/format_arithmetic.h"
#include "compare/methods/format_rounding.h"
#include "compare/methods/format_series_terms.h"
#include "compare/methods/zero_series_terms.h"
#include "compare/rows/format_comparison.h"
#include "compare/rows/row_figures.h"
#include "support/child_process.h"
#include "support/temp_folder.h"
#include "tests/compare/compare_child.h"
#include "tests/compare/csv_reader.h"

namespace {

// Every binary32 encoding, or (in ctest) every 257th one and all those next
// to a power of two, which is where the carries, the subnormals and the
// overflow lie. SUMERR_EVERY_BINARY32=1 runs all 2^32 (seconds).
template <class Check>
void for_binary32_patterns(Check&& check) {
    const bool all = std::getenv("SUMERR_EVERY_BINARY32") != nullptr;
    for (std::uint64_t i = 0; i < (std::uint64_t{1} << 32); i += all ? 1 : 257) check(static_cast<std::uint32_t>(i));
    if (all) return;
    for (std::uint32_t sign : {0u, 0x80000000u})
        for (std::uint32_t e = 0; e < 256; ++e)
            for (std::uint32_t f : {0u, 1u, 0x7fffu, 0x8000u, 0x8001u, 0xffffu, 0x10000u, 0xfffu, 0x1000u, 0x1001u,
                                    0x3fffu, 0x7fffffu, 0x7ff000u, 0x7fefffu, 0x1fffu, 0x2000u, 0x2001u})
                check(sign | e << 23 | f);
}

// An independent rounding in binary64 arithmetic: scaled so that the
// format's spacing at x is 1, rounded to an integer by the processor in the
// mode it runs in (to nearest, ties to even), scaled back.
double rounded_by_nearbyint(double x, int p, int e_min, int e_max) {
    if (!std::isfinite(x) || x == 0) return x;
    int e = 0;
    std::frexp(x, &e);
    const int spacing = std::max(e - p, e_min - p + 1);
    const double r = std::ldexp(std::nearbyint(std::ldexp(x, -spacing)), spacing);
    if (std::fabs(r) >= std::ldexp(1.0, e_max + 1)) return std::copysign(INFINITY, x);
    return r;
}

constexpr auto round_to_binary16 = round_binary32_to<binary16_nearest>;
constexpr auto round_to_bfloat16 = round_binary32_to<bfloat16_nearest>;
constexpr auto narrow_to_nearest =
    static_cast<double (*)(double, int, int, int)>(round_to_narrow_format<rounding_mode::nearest_even>);

// `largest`, for a format without infinities (e4m3): beyond it, NaN.
void expect_rounding(binary32 (*rounding)(binary32), int p, int e_min, int e_max, double largest = INFINITY) {
    std::uint64_t wrong = 0;
    for_binary32_patterns([&](std::uint32_t bits) {
        const binary32 x = std::bit_cast<binary32>(bits);
        const binary32 got = rounding(x);
        if (std::isnan(x)) {
            wrong += !std::isnan(got);
            return;
        }
        double want = rounded_by_nearbyint(static_cast<double>(x), p, e_min, e_max);
        double narrowed = narrow_to_nearest(static_cast<double>(x), p, e_min, e_max);
        if (std::fabs(want) > largest) {
            wrong += !std::isnan(got);
            return;
        }
        if (std::bit_cast<std::uint64_t>(static_cast<double>(got)) != std::bit_cast<std::uint64_t>(want) ||
            std::bit_cast<std::uint64_t>(narrowed) != std::bit_cast<std::uint64_t>(want)) {
            if (++wrong < 5)
                ADD_FAILURE() << std::hexfloat << x << " gave " << got << " and " << narrowed << ", not " << want;
        }
    });
    EXPECT_EQ(wrong, 0u);
}

// Both of the companion's roundings to a narrow format (by the bits of a
// binary32, and in binary64 arithmetic by the mode's rule) against the
// processor's own rounding to an integer.
TEST(NumberFormat, RoundingOfBinary32AgainstBinary64Arithmetic) {
    expect_rounding(round_to_binary16, 11, -14, 15);
    expect_rounding(round_to_bfloat16, 8, -126, 127);
    expect_rounding(round_binary32_to<e5m2_nearest>, 3, -14, 15);
    expect_rounding(round_binary32_to<tf32_nearest>, 11, -126, 127);
    expect_rounding(round_binary32_to<e4m3_nearest>, 4, -6, 8, 448);
}

TEST(NumberFormat, RoundingLandmarks) {
    struct landmark {
        binary32 (*rounding)(binary32);
        binary32 x, want;
    };
    const binary32 inf = INFINITY;
    for (const landmark& l : std::vector<landmark>{
             {round_to_binary16, 65504.0f, 65504.0f},
             {round_to_binary16, 65519.99f, 65504.0f},   // below the overflow threshold
             {round_to_binary16, 65520.0f, inf},         // the threshold: ties to even, to 2^16
             {round_to_binary16, -1e9f, -inf},
             {round_to_binary16, 0x1p-24f, 0x1p-24f},    // the smallest subnormal
             {round_to_binary16, 0x1p-25f, 0.0f},        // half of it: ties to even, 0
             {round_to_binary16, 0x1.000002p-25f, 0x1p-24f},
             {round_to_binary16, 2049.0f, 2048.0f},      // ties to even
             {round_to_binary16, 2051.0f, 2052.0f},
             {round_to_bfloat16, 0x1.ffp127f, inf},      // rounds up to 2^128
             {round_to_bfloat16, 0x1.fep127f, 0x1.fep127f},
             {round_to_bfloat16, 0x1p-133f, 0x1p-133f},
             {round_to_bfloat16, 0x1p-134f, 0.0f},
             {round_to_bfloat16, 257.0f, 256.0f},
             {round_to_bfloat16, 259.0f, 260.0f},
         }) {
        EXPECT_EQ(l.rounding(l.x), l.want) << std::hexfloat << l.x;
        EXPECT_EQ(l.rounding(-l.x), -l.want) << std::hexfloat << l.x;
    }
    EXPECT_TRUE(std::signbit(round_to_binary16(-0x1p-26f)));
}

// The reference's rounding of an exact sum (by the policy's rule on the
// bits it cuts off) against each format's own: the hardware's conversion
// from binary128 for binary32 and binary64, the rounding of a binary64 value
// for the 16-bit formats (of the sums that are binary64 numbers, so that
// it is one rounding too). Ties to even and to odd neighbours, a carry into the
// next binade, the subnormals, the overflow threshold.
TEST(NumberFormat, ReferenceRoundingAgreesWithEachFormatsOwn) {
    const binary128 one = 1;
    std::vector<binary128> sums;
    for (const int p : {8, 11, 24, 53}) {
        const binary128 half_unit = power_of_two<binary128>(-p);
        for (const binary128 at : {one, 1 + 2 * half_unit, 2 - 2 * half_unit, 0x1p-14Q, 0x1p-126Q, 0x1p-1022Q}) {
            for (const binary128 off : {half_unit, 3 * half_unit, half_unit + half_unit / 1024, half_unit - half_unit / 1024}) {
                sums.push_back(at * (1 + off));
                sums.push_back(-at * (1 + off));
            }
        }
    }
    for (const binary128 v : {0x1p-25Q, 0x1.8p-24Q, 0x1p-134Q, 0x1.8p-149Q, 0x1.8p-1073Q, 65519.0Q, 65520.0Q,
                              0x1.ffp127Q, 0x1.fffffffp127Q, 0x1.fffffffffffff8p1023Q})
        sums.push_back(v);
    int checked = 0;
    for (const number_format f : every_number_format) {
        const arithmetic_policy policy = policy_of(f);
        SCOPED_TRACE(policy.facts().name);
        for (const binary128 v : sums) {
            binary64_fixed_sum sum;
            if (!fixed_sum_of(v, sum)) continue;  // below 2^-1074: no sum of binary64 terms
            ++checked;
            double want = 0;
            switch (f) {
                case number_format::fp16:
                case number_format::bf16:
                case number_format::e4m3:
                case number_format::e5m2:
                case number_format::tf32:
                case number_format::custom:
                    if (static_cast<binary128>(static_cast<double>(v)) != v) continue;  // two roundings apart
                    want = rounded_by_nearbyint(static_cast<double>(v), policy.facts().precision,
                                                policy.facts().min_exponent, policy.facts().max_exponent);
                    // e4m3 has no infinity: beyond 448 its NaN.
                    if (!policy.facts().infinities && std::fabs(want) > 448) want = NAN;
                    break;
                case number_format::fp32: want = static_cast<binary32>(v); break;
                case number_format::fp64: want = static_cast<double>(v); break;
            }
            const double got = rounded_to_format(sum, policy);
            if (std::isnan(want) && std::isnan(got)) continue;
            EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(want))
                << std::hexfloat << static_cast<double>(v) << " gave " << got << ", not " << want;
        }
    }
    EXPECT_GT(checked, 300);
}

// A decimal that binary64 rounds onto a halfway point of binary16 must still
// go to the side it lies on: 1 + 2^-11 is halfway between 1 and 1 + 2^-10.
TEST(NumberFormat, DecimalRoundedOnceToANarrowFormat) {
    struct row {
        const char* text;
        double want;
    };
    for (const row& r : std::vector<row>{
             {"1.00048828125", 1.0},                        // exactly halfway: ties to even
             {"1.000488281250000000000000001", 1.0009765625},  // binary64 gives the halfway point; above it
             {"1.000488281249999999999999999", 1.0},
             {"1.00146484375", 1.001953125},                // halfway, to the even neighbour above
             {"-1.000488281250000000000000001", -1.0009765625},
             {"65519.999999999999999999", 65504.0},
             {"65520", INFINITY},
             {"2.98023223876953125e-8", 0.0},               // 2^-25: half the smallest subnormal
             {"2.98023223876953125000000001e-8", 0x1p-24},
             {"0.1", 0.0999755859375},
         }) {
        const auto got = decimal_to_narrow<rounding_mode::nearest_even>(r.text, 11, -14, 15);
        ASSERT_TRUE(got.has_value()) << r.text;
        EXPECT_EQ(*got, r.want) << r.text;
    }
}

// The ordinary sum of the harmonic series stops moving where its next term is
// below half an ulp of it. The published figures: in binary16 at 7.0859375,
// term 513 being the first that leaves it unchanged (Higham, "Accuracy and
// Stability of Numerical Algorithms", and the literature on low-precision
// summation, e.g. Higham and Mary, "A new approach to probabilistic rounding
// error analysis", SIAM J. Sci. Comput. 41(5), 2019); in bfloat16 at 5.0625
// from term 65; in binary32 at 15.403683 from term 2097152 (README).
TEST(NumberFormat, HarmonicStagnationPerFormat) {
    struct expected {
        number_format format;
        double value;
        std::int64_t last_change;
    };
    for (const expected& e : {expected{number_format::fp16, 7.0859375, 512}, expected{number_format::bf16, 5.0625, 64}}) {
        const std::vector<comparison_row> rows = compare_series_in(e.format, 4, false);
        for (const comparison_row& row : rows) {
            if (row.terms < 1000) continue;
            EXPECT_EQ(row.of(method::ordinary), e.value);
            EXPECT_EQ(row.ordinary_changed, e.last_change);
        }
    }
    // An independent loop: i and 1/i rounded by binary64 arithmetic.
    for (const auto& [format, p, e_min, e_max] :
         {std::tuple{number_format::fp16, 11, -14, 15}, std::tuple{number_format::bf16, 8, -126, 127}}) {
        double s = 0;
        std::int64_t last = 0;
        for (std::int64_t i = 1; i <= 10000; ++i) {
            const double d = rounded_by_nearbyint(static_cast<double>(i), p, e_min, e_max);
            const double t = rounded_by_nearbyint(s + rounded_by_nearbyint(1.0 / d, p, e_min, e_max), p, e_min, e_max);
            if (t != s) last = i;
            s = t;
        }
        const comparison_row row = compare_series_in(format, 4, false).back();
        EXPECT_EQ(row.of(method::ordinary), s);
        EXPECT_EQ(row.ordinary_changed, last);
    }
}

// From the first i that rounds to the format's infinity on, every term of
// both series is 1/inf = 0, and before it none is 0: in binary16 from 65520
// (2^16 - 2^4, halfway between 65504 and 2^16) on, in the other formats
// nowhere within the 10^9 terms of a series table. Checked on the terms the
// methods sum and on i rounded apart, in binary64 arithmetic.
TEST(NumberFormat, SeriesTermsAreZeroFromWhereIRoundsToInfinity) {
    const std::int64_t last_term = 1000000000;
    const auto term = [](number_format f, std::int64_t i, bool alternating) -> double {
        return with_arithmetic_of(f, [&](auto a) -> double { return format_series_term<decltype(a)>(i, alternating); });
    };
    EXPECT_EQ(first_zero_term(binary16_nearest), 65520);
    for (const number_format f : {number_format::fp16, number_format::bf16, number_format::fp32, number_format::fp64}) {
        const format_traits t = traits_of(f);
        SCOPED_TRACE(t.name);
        const std::int64_t first = first_zero_term(policy_of(f));
        const auto rounded_apart = [&t](std::int64_t i) {
            return rounded_by_nearbyint(static_cast<double>(i), t.precision, t.min_exponent, t.max_exponent);
        };
        for (const bool alternating : {false, true}) {
            if (first > last_term) {
                EXPECT_NE(term(f, last_term, alternating), 0);
                continue;
            }
            EXPECT_NE(term(f, first - 1, alternating), 0);
            for (const std::int64_t i : {first, first + 1, first + 2, last_term}) EXPECT_EQ(term(f, i, alternating), 0) << i;
        }
        if (first > last_term) {
            EXPECT_TRUE(std::isfinite(rounded_apart(last_term)));
        } else {
            EXPECT_TRUE(std::isfinite(rounded_apart(first - 1)));
            EXPECT_TRUE(std::isinf(rounded_apart(first)));
        }
    }
}

// The table says so under the decade where the terms become 0, and there
// alone: binary16's fifth, of either series; the exact sum stays from there
// on.
TEST(NumberFormat, TableSaysWhereTheTermsBecomeZero) {
    const std::string note =
        "\n  zero terms                  every term from 65520 on is 0: i rounds to binary16's infinity there, and "
        "1/inf = 0;\n                              the exact sum stays as term 65519 left it\n";
    temp_folder dir;
    std::ofstream(dir.path() / "h.dat") << "Armonic\n6 F\n";
    std::ofstream(dir.path() / "a.dat") << "Alternating\n5 F\n";
    std::ofstream(dir.path() / "short.dat") << "Armonic\n4 F\n";
    for (const char* file : {"h.dat", "a.dat"}) {
        SCOPED_TRACE(file);
        const child_result r = run_compare(dir, {"--format", "binary16", file});
        ASSERT_EQ(r.exit_status, 0) << r.err;
        const std::size_t at = r.out.find(note);
        ASSERT_NE(at, std::string::npos) << r.out;
        EXPECT_EQ(r.out.find(note, at + 1), std::string::npos) << "said twice";
        EXPECT_EQ(r.out.rfind("\n10^", at), r.out.find("\n10^5 terms: ")) << "not under the fifth decade";
    }
    const child_result h = run_compare(dir, {"--format", "binary16", "h.dat", "--csv", "-"});
    const auto rows = read_csv(h.out);
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[5][3], rows[6][3]) << "the exact sums of 10^5 and 10^6 terms";
    EXPECT_NEAR(std::strtod(rows[5][3].c_str(), nullptr), 11.66680, 5e-6);  // README's figure
    for (const auto& [format, file] : {std::pair{"binary16", "short.dat"}, std::pair{"bfloat16", "h.dat"},
                                       std::pair{"binary32", "h.dat"}}) {
        SCOPED_TRACE(std::string(format) + " " + file);
        const child_result r = run_compare(dir, {"--format", format, file});
        EXPECT_EQ(r.exit_status, 0) << r.err;
        EXPECT_EQ(r.out.find("zero terms"), std::string::npos);
    }
}

// binary64: the ordinary sum is a plain double loop's, decade by decade, and
// the reference is within half an ulp of the series' own value plus the
// terms' rounding.
TEST(NumberFormat, Binary64AgainstAPlainLoop) {
    const std::vector<comparison_row> rows = compare_series_in(number_format::fp64, 6, true);
    double s = 0;
    std::int64_t i = 0;
    for (const comparison_row& row : rows) {
        for (; i < row.terms; ++i) s += (i % 2 == 0 ? 1.0 : -1.0) / static_cast<double>(i + 1);
        EXPECT_EQ(row.of(method::ordinary), s) << row.terms;
        EXPECT_NEAR(row.of(method::rounded_exact), static_cast<double>(row.series_value), 1e-9);
        EXPECT_TRUE(row.exact_known);
    }
}

// The program: the heading and CSV name the format, the values print in it,
// a data list and --values are read into it (format_data_list_test.cc), and
// nothing is written on standard error when it is no terminal.
TEST(NumberFormat, Program) {
    temp_folder dir;
    std::ofstream(dir.path() / "h.dat") << "Armonic\n4 F\n";
    std::ofstream(dir.path() / "list.dat") << "list\n2 F\n1 2\n";
    std::ofstream(dir.path() / "v.txt") << "1.000488281250000000000000001\n1e5\n";
    std::ofstream(dir.path() / "w.txt") << "0.1 0.2 0.3\n";

    const child_result half = run_compare(dir, {"--format", "binary16", "h.dat", "--csv", "-"});
    EXPECT_EQ(half.exit_status, 0) << half.err;
    EXPECT_EQ(half.err, "");
    const auto csv = read_csv(half.out);
    ASSERT_EQ(csv.size(), 5u);
    EXPECT_EQ(csv[0].back(), "format");
    EXPECT_EQ(csv[3].back(), "binary16");
    const child_result table = run_compare(dir, {"--format=bfloat16", "h.dat"});
    EXPECT_NE(table.out.find("summed in bfloat16"), std::string::npos);
    EXPECT_NE(table.out.find("wider (binary32), rounded"), std::string::npos);
    EXPECT_NE(table.out.find("5.062 "), std::string::npos);

    const child_result list = run_compare(dir, {"--format", "binary64", "list.dat"});
    EXPECT_EQ(list.exit_status, 0) << list.err;
    EXPECT_NE(list.out.find("data list, 2 values (data file list.dat), summed in binary64"), std::string::npos);
    const child_result beyond = run_compare(dir, {"--format", "binary16", "--values", "v.txt"});
    EXPECT_EQ(beyond.exit_status, 64);
    EXPECT_NE(beyond.err.find("'1e5' is beyond the range of binary16"), std::string::npos) << beyond.err;
    const child_result wide = run_compare(dir, {"--format", "binary64", "--values", "w.txt", "--csv", "-"});
    EXPECT_EQ(wide.exit_status, 0) << wide.err;
    const auto w = read_csv(wide.out);
    ASSERT_EQ(w.size(), 2u);
    // The exact sum of the three binary64 values (not their rounded sum).
    EXPECT_EQ(w[1][3], "0.6000000000000000055511151231257827021181583404541015625");
    const child_result twice = run_compare(dir, {"--format", "binary16", "--format", "binary64", "h.dat"});
    EXPECT_EQ(twice.exit_status, 2);
    const child_result unknown = run_compare(dir, {"--format", "binary8", "h.dat"});
    EXPECT_EQ(unknown.exit_status, 2);
}

}  // namespace
