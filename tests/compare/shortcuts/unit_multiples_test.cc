// Whole counts of a unit: the rounding to binary64 against binary128's
// conversion (every count below 2^112 is a binary128 number), at the ties
// of either parity and for random counts of a fixed seed; the counts of a
// value, and the values that have none; exact sums of counts.
#include <cmath>
#include <cstdint>
#include <random>

#include <gtest/gtest.h>

#include "base/arithmetic.h"
#include "base/binary_parts.h"
#include "compare/shortcuts/unit_multiples.h"

namespace {

double by_binary128(unit_count count, int e) {
    return static_cast<double>(static_cast<binary128>(count) * static_cast<binary128>(std::ldexp(1.0, e)));
}

TEST(UnitMultiples, RoundsAsBinary128Does) {
    const unit_count two53 = unit_count{1} << 53;
    const unit_count cases[] = {0, 1, -1, two53 - 1, two53, two53 + 1, two53 + 2, two53 + 3, 2 * two53 + 1,
                                2 * two53 + 2, 2 * two53 + 3, 2 * two53 + 6, -(two53 + 1), -(two53 + 3),
                                (unit_count{1} << 111) - 1, (unit_count{1} << 90) + (unit_count{1} << 37)};
    for (const unit_count c : cases)
        for (const int e : {-82, 0, 40})
            EXPECT_EQ(bits_of(binary64_of(c, e)), bits_of(by_binary128(c, e))) << static_cast<double>(c) << " e " << e;
    const unsigned seed = 20270103;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937_64 random(seed);
    for (int n = 0; n < 20000; ++n) {
        const int bits = 1 + static_cast<int>(random() % 111);
        unit_count c = (static_cast<unit_count>(random()) << 64 | random()) & ((unit_count{1} << bits) - 1);
        if (random() & 1) c = -c;
        ASSERT_EQ(bits_of(binary64_of(c, -82)), bits_of(by_binary128(c, -82))) << static_cast<double>(c);
    }
}

TEST(UnitMultiples, CountsOfValues) {
    unit_count c = 0;
    EXPECT_TRUE(units_of(0.75, -82, c));
    EXPECT_TRUE(c == unit_count{3} << 80);
    EXPECT_TRUE(units_of(-0x1p-82, -82, c));
    EXPECT_TRUE(c == -1);
    EXPECT_FALSE(units_of(0x1p-83, -82, c));           // below the unit
    EXPECT_FALSE(units_of(0x1p30, -82, c));            // 2^112 units
    EXPECT_FALSE(units_of(std::nan(""), -82, c));
    EXPECT_FALSE(units_of(INFINITY, -82, c));
}

TEST(UnitMultiples, AddedExactly) {
    const unit_count c = (unit_count{0x123456789abcdefULL} << 60) + 0xfedcba987654321LL;
    binary64_exact_accumulator by_pieces, by_halves;
    add_units(by_pieces, c, -82);
    add_units(by_pieces, -c / 3, -82);
    // The same sum from binary64 numbers formed here: in 40-bit pieces.
    const unit_count sum = c - c / 3;
    const unit_count mask = (unit_count{1} << 40) - 1;
    for (const int shift : {80, 40, 0})
        by_halves.add(std::ldexp(static_cast<double>(static_cast<std::int64_t>((sum >> shift) & mask)), shift - 82));
    EXPECT_TRUE(by_pieces.value() == by_halves.value());
}

}  // namespace
