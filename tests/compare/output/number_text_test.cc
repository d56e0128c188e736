// The CSV's numbers: the shortest text that reads back to a binary64 value,
// checked with strtod and printf as peers: on every binary16 and bfloat16
// value (exactly read back, and their own decimal expansion wherever that
// has at most 15 digits), on binary32 and binary64 values spread over their
// whole range, and for its layout.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "compare/output/number_text.h"
#include "tests/compare/csv_reader.h"

namespace {

// A binary16 encoding's value, from its fields: (-1)^s m 2^(e - 25) with
// the hidden bit for a normal number.
double binary16_value(std::uint16_t bits) {
    const int exponent = bits >> 10 & 0x1f;
    const int fraction = bits & 0x3ff;
    const double sign = bits & 0x8000 ? -1 : 1;
    if (exponent == 0x1f) return fraction == 0 ? sign * std::numeric_limits<double>::infinity() : std::nan("");
    if (exponent == 0) return sign * std::ldexp(fraction, -24);
    return sign * std::ldexp(fraction + 1024, exponent - 25);
}

// A bfloat16 encoding's value: the high half of a binary32 encoding.
double bfloat16_value(std::uint16_t bits) {
    return static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(bits) << 16));
}

// The significant digits of v's decimal expansion, which ends within 120
// digits for every binary16 and bfloat16 value (at most 96, at 2^-133);
// printf writes them exactly.
std::string expansion_digits(double v) {
    char text[160];
    std::snprintf(text, sizeof text, "%.120e", v);
    const std::string digits = significant_digits(text);
    EXPECT_LT(digits.size(), 121u) << text;
    return digits;
}

// The text reads back to v, sign of zero included, and no shorter one does.
void expect_shortest(double v, const std::string& text) {
    char* end = nullptr;
    const double back = std::strtod(text.c_str(), &end);
    ASSERT_EQ(*end, '\0') << text;
    ASSERT_EQ(back, v) << text;
    ASSERT_EQ(std::signbit(back), std::signbit(v)) << text;
    ASSERT_EQ(shorter_text_for(text, v), "") << text << ": a shorter text reads back";
}

TEST(ShortestText, EverySixteenBitValueReadsBackExactly) {
    // How many finite values have an expansion of at most 15 digits (counted
    // apart with Python's decimal): in binary16 every value from 2^-6 up,
    // in bfloat16 far fewer (from 2^50 up few whole numbers are that short).
    const struct {
        double (*value_of)(std::uint16_t);
        int short_expansions;
    } formats[] = {{binary16_value, 48740}, {bfloat16_value, 16094}};
    for (const auto& [value_of, short_expansions] : formats) {
        int own_expansion = 0;
        for (std::uint32_t bits = 0; bits <= 0xffff; ++bits) {
            const double v = value_of(static_cast<std::uint16_t>(bits));
            if (!std::isfinite(v)) continue;
            SCOPED_TRACE(bits);
            const std::string text = shortest_text(v);
            expect_shortest(v, text);
            const std::string digits = expansion_digits(v);
            ASSERT_LE(significant_digits(text).size(), digits.size());
            if (digits.size() <= 15) {
                ASSERT_EQ(significant_digits(text), digits) << text;
                ++own_expansion;
            }
        }
        EXPECT_EQ(own_expansion, short_expansions);
    }
}

TEST(ShortestText, Binary32AndBinary64ReadBackExactly) {
    // Every 10007th binary32 encoding (a prime step, so the first pass
    // already samples the whole range), and random binary64 encodings.
    for (std::uint64_t bits = 0; bits <= 0xffffffffu; bits += 10007) {
        const double v = static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(bits)));
        if (std::isfinite(v)) expect_shortest(v, shortest_text(v));
    }
    std::mt19937_64 rng(27);
    for (int i = 0; i < 200000; ++i) {
        const double v = std::bit_cast<double>(rng());
        if (std::isfinite(v)) expect_shortest(v, shortest_text(v));
    }
}

TEST(ShortestText, Layout) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double v;
        const char* text;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "-0"},
        {inf, "inf"},
        {-inf, "-inf"},
        {nan, "nan"},
        {-nan, "nan"},
        {7.0859375, "7.0859375"},                    // binary16's stagnant harmonic sum, whole
        {65504, "65504"},                            // binary16's largest
        {0x1p-24, "5.960464477539063e-08"},          // 5.9604644775390625e-08 needs a digit more
        {static_cast<double>(0.1f), "0.10000000149011612"},
        {-28587292575009.02, "-28587292575009.02"},  // an error in ulps, to the last bit
        {0.73, "0.73"},
        {2.4e-07, "2.4e-07"},
        {1e-05, "1e-05"},
        {0.0001, "0.0001"},
        {100, "100"},
        {1e16, "10000000000000000"},                 // whole numbers whole while below 10^17
        {1e17, "1e+17"},
        {999999527459668099072.0, "9.999995274596681e+20"},
        {0x1p-1074, "5e-324"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(shortest_text(c.v), c.text);
    }
}

// A confidence as a percentage: the shortest digits with the point moved,
// never the fraction times 100 rounded (0.57 * 100 is 56.99999999999999
// in binary64, 0.07 * 100 is 7.000000000000001).
TEST(PercentText, TheShortestDigitsWithThePointMoved) {
    const struct {
        double fraction;
        const char* text;
    } cases[] = {
        {0.99, "99"},
        {0.999, "99.9"},
        {0.57, "57"},
        {0.07, "7"},
        {0.5, "50"},
        {0.1, "10"},
        {0.123456789, "12.3456789"},
        {1e-05, "0.001"},
        {1 - 0x1p-53, "99.99999999999999"},
        {1e-300, "1e-298"},
        {0x1p-1074, "5e-322"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(percent_text(c.fraction), c.text);
    }
    EXPECT_EQ(0.57 * 100, 56.99999999999999);
    EXPECT_EQ(0.07 * 100, 7.000000000000001);
}

}  // namespace
