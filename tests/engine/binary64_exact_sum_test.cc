// The exact sum of binary64 terms over the whole binary64 range: its
// roundings once to binary64 and to binary128 against exact rationals worked
// out outside the program (make_binary64_sums.py), and what the fixed point
// gives the figures.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "engine/binary64_exact_accumulator.h"
#include "engine/exact_fixed_sum.h"

namespace {

struct sum_case {
    const char* name;
    std::vector<std::uint64_t> terms;  // binary64 encodings
    std::uint64_t binary64;            // the exact sum rounded once to binary64
    std::uint64_t high, low;           // ... and to binary128
};

const sum_case cases[] = {
#include "engine/binary64_sums.inc"
};

unsigned __int128 bits128(binary128 v) {
    unsigned __int128 b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

binary64_fixed_sum sum_of(const std::vector<std::uint64_t>& terms, bool& all_negative_zero) {
    binary64_exact_accumulator exact;
    for (const std::uint64_t t : terms) exact.add(std::bit_cast<double>(t));
    EXPECT_TRUE(exact.finite());
    all_negative_zero = exact.all_negative_zero();
    return exact.value();
}

TEST(Binary64ExactSum, RoundedOnceAgainstExactRationals) {
    for (const sum_case& c : cases) {
        SCOPED_TRACE(c.name);
        bool all_negative_zero = false;
        const binary64_fixed_sum sum = sum_of(c.terms, all_negative_zero);
        double rounded = to_binary64(sum);
        if (sum.is_zero() && all_negative_zero) rounded = -0.0;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(rounded), c.binary64);
        const unsigned __int128 expected = (static_cast<unsigned __int128>(c.high) << 64) | c.low;
        EXPECT_TRUE(bits128(rounded_to_binary128(sum, all_negative_zero)) == expected);

        // The order of the terms never matters, nor their sign's: the
        // negated list's sum is the negated sum.
        std::vector<std::uint64_t> turned(c.terms.rbegin(), c.terms.rend());
        for (std::uint64_t& t : turned) t ^= std::uint64_t{1} << 63;
        bool turned_negative_zero = false;
        const binary64_fixed_sum negated = sum_of(turned, turned_negative_zero);
        EXPECT_EQ(negated.magnitude, sum.magnitude);
        EXPECT_EQ(negated.negative, !sum.negative && !sum.is_zero());
    }
}

// Many terms in one bin and across all: 2^20 times the largest value less
// 2^20 - 1 times it is the largest value; with the smallest subnormal
// beside each, the sum keeps every one of them.
TEST(Binary64ExactSum, LongListsKeepEveryUnit) {
    const double max = std::numeric_limits<double>::max();
    const double tiny = std::numeric_limits<double>::denorm_min();
    binary64_exact_accumulator exact;
    const int n = 1 << 20;
    for (int k = 0; k < n; ++k) {
        exact.add(max);
        exact.add(tiny);
    }
    for (int k = 1; k < n; ++k) exact.add(-max);
    const binary64_fixed_sum sum = exact.value();
    binary64_fixed_sum expected;
    ASSERT_TRUE(fixed_sum_of(static_cast<binary128>(max), expected));
    binary64_fixed_sum units;
    ASSERT_TRUE(fixed_sum_of(static_cast<binary128>(n * tiny), units));
    EXPECT_TRUE(difference(difference(sum, expected), units).is_zero());

    // 2^20 times the largest is exact in binary128 and beyond binary64.
    binary64_exact_accumulator large;
    for (int k = 0; k < n; ++k) large.add(max);
    EXPECT_EQ(to_binary64(large.value()), std::numeric_limits<double>::infinity());
    EXPECT_TRUE(rounded_to_binary128(large.value(), false) == static_cast<binary128>(max) * n);
    // Read in the middle of a stream, the sum goes on.
    large.add(-max);
    EXPECT_TRUE(rounded_to_binary128(large.value(), false) == static_cast<binary128>(max) * (n - 1));
}

TEST(Binary64ExactSum, InfinitiesAndNaNsAreFlagged) {
    for (const double special : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                 std::numeric_limits<double>::quiet_NaN()}) {
        binary64_exact_accumulator exact;
        exact.add(1.0);
        EXPECT_TRUE(exact.finite());
        exact.add(special);
        EXPECT_FALSE(exact.finite());
    }
}

// The binary32 fixed point's sums, widened, are the same numbers: rounded
// alike, and every binary64 value converts into the wide one.
TEST(Binary64ExactSum, WidenedBinary32Sums) {
    for (const binary32 v : {0x1p-149f, -3.0e38f, 1.0f, 0x1.fffffep127f}) {
        const binary64_fixed_sum w = widened(fixed_sum_of(v));
        EXPECT_EQ(to_binary64(w), static_cast<double>(v));
        EXPECT_TRUE(rounded_to_binary128(w, false) == rounded_to_binary128(fixed_sum_of(v), false));
    }
    for (const double v : {std::numeric_limits<double>::max(), -std::numeric_limits<double>::denorm_min(), 1e-300}) {
        binary64_fixed_sum w;
        ASSERT_TRUE(fixed_sum_of(static_cast<binary128>(v), w));
        EXPECT_EQ(to_binary64(w), v);
        // Scaled into binary64's subnormals, rounded once: 2^-1074 * 2^-2 is
        // a quarter of the smallest unit, rounded to 0; times 2^2000 it is
        // far beyond binary64's range.
        EXPECT_EQ(to_binary64(w, 1), 2 * v);
    }
    binary64_fixed_sum smallest;
    ASSERT_TRUE(fixed_sum_of(static_cast<binary128>(std::numeric_limits<double>::denorm_min()), smallest));
    EXPECT_EQ(to_binary64(smallest, -2), 0.0);
    EXPECT_EQ(to_binary64(smallest, -1), 0.0);  // half the unit: a tie, to the even 0
    EXPECT_EQ(to_binary64(smallest, 2000), std::ldexp(1.0, 926));
    binary64_fixed_sum beyond;
    EXPECT_FALSE(fixed_sum_of(static_cast<binary128>(std::numeric_limits<double>::denorm_min()) / 2, beyond));
}

}  // namespace
