// The binary128 running sum of binary64 terms: its integer steps against
// binary128's own addition, term by term, on streams made to reach every
// case of the steps (carries with their ties, cancellations, the edges of
// the window of 61 exponents) and every case they leave to the addition.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compare/methods/accumulators.h"
#include "compare/methods/binary128_running_sum.h"
#include "compare/methods/fused_accumulators.h"
#include "compare/rows/format_comparison.h"
#include "compare/rows/comparison_row.h"
#include "compare/rows/format_methods.h"

namespace {

unsigned __int128 bits128(binary128 v) {
    unsigned __int128 b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

std::string hex(binary128 v) {
    const unsigned __int128 b = bits128(v);
    char text[40];
    std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(b >> 64),
                  static_cast<unsigned long long>(b));
    return text;
}

// Both ways over one stream: the same bits after every term.
void expect_same_sums(const std::vector<double>& terms, const std::string& name) {
    SCOPED_TRACE(name);
    if (terms.empty()) return;
    binary128_running_sum steps(evaluation::shortcuts), plain(evaluation::term_by_term);
    steps.start(terms[0]);
    plain.start(terms[0]);
    for (std::size_t k = 0; k < terms.size(); ++k) {
        if (k > 0) {
            steps.add(terms[k]);
            plain.add(terms[k]);
        }
        ASSERT_EQ(hex(steps.value()), hex(plain.value())) << "after term " << k << " (" << terms[k] << ")";
    }
}

// A term near the running sum: its exponent from 3 above the sum's to 75
// below (past both ends of the window), either sign, a random significand,
// now and then one with few bits (so that sums land exactly on ties).
double term_near(std::mt19937_64& rng, binary128 sum, bool same_sign_only) {
    int e = 0;
    const binary128 magnitude = sum < 0 ? -sum : sum;
    // An infinite sum (past max) keeps e at 0: ilogb would give INT_MAX.
    if (magnitude != 0 && std::isfinite(static_cast<double>(magnitude)))
        e = static_cast<int>(std::ilogb(static_cast<double>(magnitude)));
    e += static_cast<int>(rng() % 79) - 75;
    double m = std::ldexp(static_cast<double>(rng() >> 11), -53) + 1.0;  // [1, 2), 53 bits
    if (rng() % 4 == 0) m = 1.0 + std::ldexp(static_cast<double>(rng() % 4), -2);
    double t = std::ldexp(m, std::max(e, -1074));
    if (!same_sign_only && rng() % 2 == 0) t = -t;
    return t;
}

TEST(Binary128RunningSum, IntegerStepsAreBinary128Addition) {
    std::mt19937_64 rng(128);
    const double max = std::numeric_limits<double>::max();
    const double tiny = std::numeric_limits<double>::denorm_min();
    const double inf = std::numeric_limits<double>::infinity();

    // The series themselves: 1/i, and with alternating signs.
    std::vector<double> harmonic, alternating;
    for (int i = 1; i <= 200000; ++i) {
        harmonic.push_back(1.0 / i);
        alternating.push_back(i % 2 == 0 ? -1.0 / i : 1.0 / i);
    }
    expect_same_sums(harmonic, "harmonic");
    expect_same_sums(alternating, "alternating");

    // Terms near the sum: growing ones (carries, ties), either sign
    // (cancellations, sign changes, zeros on the way).
    for (const bool same_sign : {true, false}) {
        for (const double first : {1.0, -3.0, 1e-300, 0x1p-1060, 1e300}) {
            char label[64];
            std::snprintf(label, sizeof label, "%s from %g", same_sign ? "growing" : "either sign", first);
            binary128_running_sum plain(evaluation::term_by_term);
            std::vector<double> terms = {first};
            plain.start(first);
            for (int k = 0; k < 20000; ++k) {
                terms.push_back(term_near(rng, plain.value(), same_sign));
                plain.add(terms.back());
            }
            expect_same_sums(terms, label);
        }
    }

    // Exact cancellations to zero and past it, and signed zeros.
    expect_same_sums({1.0, -1.0, 0.5, -0.5, -0.25, 0.25, -0.0, 1.0, -2.0, 1.0}, "cancellations to zero");
    expect_same_sums({-0.0, -0.0, 0.0, -0.0}, "signed zeros");
    expect_same_sums({-0.0, -0.0, 1.0, -1.0}, "zero after -0");

    // Carries with ties, to even down and up: 1 + 2^-112 + 1 is 2 + 2^-112,
    // halfway between 2 and 2 + 2^-111 (to 2); 1 + 3 2^-112 + 1 is
    // 2 + 3 2^-112, halfway between 2 + 2^-111 and 2 + 2^-110 (to the latter).
    expect_same_sums({1.0, 0x1p-112, 1.0}, "a carry's tie, to even below");
    expect_same_sums({1.0, 0x1.8p-111, 1.0}, "a carry's tie, to even above");
    expect_same_sums({1.0, 1.0 - 0x1p-53, 0x1p-60, 0x1p-112, 0x1.8p-112, 0x1p-53, 0x1p-52, 0x1.fffffffffffffp-1},
                     "carries built up in steps");
    // The window's edges: a term exactly 60 binades of the sum's lowest bit
    // above it, one 61 above; one at the lowest bit, one just below.
    expect_same_sums({1.0, 0x1p-112, 0x1p-113, 0x1.fffffffffffffp-1, 0x1p-60, 0x1p+1, 0x1p-111, -0x1p-112}, "window edges");

    // The extremes of binary64: subnormals, the largest, infinities, NaN.
    expect_same_sums({tiny, tiny, 0x1p-1022, -tiny, 0x1.8p-1070, 1.0, -1.0, tiny}, "subnormals");
    expect_same_sums({max, max, max, -max, -max, 1.0, -max, -max}, "the largest");
    expect_same_sums({1.0, inf, 1.0, -inf, 2.0}, "infinities");
    expect_same_sums({1.0, std::nan(""), 1.0}, "NaN");
}

// The method that uses it: binary64 terms summed in binary128, rounded once
// to binary64 at the end, as a plain loop in binary128 gives it.
TEST(Binary128RunningSum, WiderMethodOfBinary64) {
    basic_wider_accumulator<binary64_arithmetic> wider;
    binary128 plain = 0;
    std::mt19937_64 rng(64);
    for (int i = 1; i <= 100000; ++i) {
        const double t = (rng() % 3 == 0 ? -1.0 : 1.0) / i;
        if (i == 1) {
            wider.start(t);
        } else {
            wider.add(t, i);
        }
        plain = plain + static_cast<binary128>(t);
    }
    EXPECT_EQ(wider.value(), static_cast<double>(plain));
}

// The switch handed to a group where it is made reaches the wider sum (and
// the runs forms' `how`), and the row of a binary64 list is the same bits
// both ways: the integer steps' carries and ties over a list made for them.
TEST(Binary128RunningSum, SwitchReachesTheWiderSumOfAGroup) {
    using wider = basic_wider_accumulator<binary64_arithmetic>;
    using group = fused_accumulators<basic_ordinary_tracker<binary64_arithmetic>, wider>;
    for (const evaluation how : {evaluation::shortcuts, evaluation::term_by_term}) {
        const group g(how);
        EXPECT_EQ(std::get<wider>(g.methods).d.how(), how);
    }
    EXPECT_EQ(std::get<wider>(group().methods).d.how(), evaluation::shortcuts);
    format_methods<binary64_arithmetic> row_methods(evaluation::term_by_term);
    EXPECT_EQ(row_methods.get<wider>().d.how(), evaluation::term_by_term);

    std::vector<double> values{1.0, 0x1p-112, 1.0, 0x1.8p-111, 1.0, -0x1p-60, 0x1p-52, 3.0};
    std::mt19937_64 rng(128);
    for (int i = 1; i <= 5000; ++i) values.push_back((rng() % 3 == 0 ? -1.0 : 1.0) / i);
    comparison_row steps, plain;
    ASSERT_TRUE(compare_list_in(number_format::fp64, values, steps, false, evaluation::shortcuts));
    ASSERT_TRUE(compare_list_in(number_format::fp64, values, plain, false, evaluation::term_by_term));
    for (std::size_t m = 0; m < steps.value.size(); ++m) {
        SCOPED_TRACE(m);
        EXPECT_EQ(bits_of(steps.value[m]), bits_of(plain.value[m]));
    }
}

}  // namespace
