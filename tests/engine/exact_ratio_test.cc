// Exact rationals rounded once to binary64: the hardware's own correctly
// rounded +, * and / of binary64 numbers as the peer over the whole range
// (subnormal results and overflow included), and the rounding's edges (ties,
// the subnormal spacing, the overflow threshold) by their exact values.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "engine/exact_ratio.h"

namespace {

std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

const double inf = std::numeric_limits<double>::infinity();
const double largest = std::numeric_limits<double>::max();
const double tiny = std::numeric_limits<double>::denorm_min();

// A finite positive binary64 value from random bits: every binade alike.
double random_value(std::mt19937_64& rng) {
    for (;;) {
        const double v = std::bit_cast<double>(rng() >> 1);
        if (std::isfinite(v) && v != 0) return v;
    }
}

TEST(ExactRatio, OperationsRoundedOnceAsTheHardwareRoundsThem) {
    std::mt19937_64 rng(20270127);
    for (int i = 0; i < 10000; ++i) {
        const double a = random_value(rng);
        // A third of the time a near neighbour of a (quotients near 1), a
        // third a value some 40 to 70 binades away (sums whose smaller
        // addend falls partly or wholly below the larger one's last bit).
        double b = random_value(rng);
        if (i % 3 == 1) b = std::bit_cast<double>(bits(a) + rng() % 1000);
        if (i % 3 == 2) b = std::ldexp(1 + std::ldexp(static_cast<double>(rng() >> 12), -52), std::ilogb(a) - 40 - static_cast<int>(rng() % 31));
        if (!std::isfinite(b) || b == 0) b = a;
        SCOPED_TRACE(std::to_string(i));
        const exact_ratio x = magnitude_of(a), y = magnitude_of(b);
        ASSERT_EQ(bits(to_binary64(x)), bits(a));
        ASSERT_EQ(bits(to_binary64(x / y)), bits(a / b)) << std::hexfloat << a << " / " << b;
        ASSERT_EQ(bits(to_binary64(x * y)), bits(a * b)) << std::hexfloat << a << " * " << b;
        ASSERT_EQ(bits(to_binary64(x + y)), bits(a + b)) << std::hexfloat << a << " + " << b;
        ASSERT_EQ(compare(x, y), a < b ? -1 : a > b ? 1 : 0);
    }
}

TEST(ExactRatio, RoundingAtItsEdges) {
    struct edge {
        const char* name;
        exact_ratio value;
        double rounded;
    };
    const unsigned __int128 two_53 = static_cast<unsigned __int128>(1) << 53;
    const edge edges[] = {
        {"zero", ratio_of(0), 0.0},
        {"2^53 + 1, a tie, to even below", ratio_of(two_53 + 1), 0x1p53},
        {"2^53 + 3, a tie, to even above", ratio_of(two_53 + 3), 0x1p53 + 4},
        {"1/3", ratio_of(1) / ratio_of(3), 1.0 / 3.0},
        {"a third of 2^-1074: below half the spacing", ratio_of(1, -1074) / ratio_of(3), 0.0},
        {"half of 2^-1074: a tie, to even 0", ratio_of(1, -1075), 0.0},
        {"just above half of 2^-1074", ratio_of(1, -1075) + ratio_of(1, -1200), tiny},
        {"3 2^-1075: a tie, to even 2^-1073", ratio_of(3, -1075), 2 * tiny},
        {"the smallest normal number", ratio_of(1, -1022), 0x1p-1022},
        {"the smallest normal less half the spacing: a tie, to even", ratio_of(two_53 - 1, -1075), 0x1p-1022},
        {"the largest number", ratio_of(two_53 - 1, 971), largest},
        {"just below the overflow threshold", ratio_of((two_53 << 2) - 3, 969), largest},
        {"the overflow threshold 2^1024 - 2^970: to even, an infinity", ratio_of((two_53 << 1) - 1, 970), inf},
        {"far beyond", ratio_of(1, 2000), inf},
        {"far below", ratio_of(1, -2000), 0.0},
        {"a quotient of wide integers", magnitude_of(largest) / magnitude_of(tiny) / ratio_of(1, 2098), largest * 0x1p-1024},
    };
    for (const edge& e : edges) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(bits(to_binary64(e.value)), bits(e.rounded)) << std::hexfloat << to_binary64(e.value);
    }
    EXPECT_TRUE(is_zero(ratio_of(0) * ratio_of(5)));
    EXPECT_EQ(compare(ratio_of(1, -3), ratio_of(1) / ratio_of(8)), 0);
    EXPECT_EQ(to_binary64(larger(ratio_of(1, -150), ratio_of(3, -152))), 0x1p-150);
    EXPECT_EQ(to_binary64(larger(ratio_of(0), ratio_of(3, -152))), 0x3p-152);
}

}  // namespace
