// The ordinary series: counted at once from where the sum has stopped
// against every term stepped (the plain path), field by field, in every
// format, both series; where it stops against the term loop's last change.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "compare/shortcuts/ordinary_series.h"

namespace {

std::uint64_t bits(double v) {
    std::uint64_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Counts where every format's sum has stopped (binary16's, bfloat16's
// early; binary32's harmonic at 2^21) and where binary64's has not.
const std::vector<std::int64_t> ends{1, 2, 10, 513, 1000, 65520, 100000, 2097152, 2097153, 4000000};

template <class F>
void same_states_either_way(bool alternating) {
    SCOPED_TRACE(alternating ? "alternating" : "harmonic");
    const auto quick = ordinary_series<F>(alternating, ends, evaluation::shortcuts);
    const auto plain = ordinary_series<F>(alternating, ends, evaluation::term_by_term);
    ASSERT_EQ(quick.size(), ends.size());
    ASSERT_EQ(plain.size(), ends.size());
    for (std::size_t j = 0; j < ends.size(); ++j) {
        SCOPED_TRACE(ends[j]);
        EXPECT_EQ(bits(quick[j].value), bits(plain[j].value));
        EXPECT_EQ(quick[j].changed, plain[j].changed);
        EXPECT_EQ(quick[j].absorbed, plain[j].absorbed);
        EXPECT_EQ(quick[j].partials.value(), plain[j].partials.value());
    }
}

template <class F>
void stops_where_the_loop_does(bool alternating, std::int64_t reach) {
    SCOPED_TRACE(alternating ? "alternating" : "harmonic");
    const ordinary_series_stop stop = ordinary_series_stop_of<F>(alternating);
    const auto plain = ordinary_series<F>(alternating, {reach}, evaluation::term_by_term);
    ASSERT_TRUE(stop.stops);
    EXPECT_EQ(stop.last_change, plain[0].changed);
    EXPECT_EQ(bits(stop.value), bits(plain[0].value));
}

TEST(OrdinarySeries, CountedAtOnceAsStepped) {
    for (const bool alternating : {false, true}) {
        same_states_either_way<binary16_arithmetic>(alternating);
        same_states_either_way<bfloat16_arithmetic>(alternating);
        same_states_either_way<binary32_arithmetic>(alternating);
        same_states_either_way<binary64_arithmetic>(alternating);
    }
}

TEST(OrdinarySeries, StopsWhereTheTermLoopLastChangedIt) {
    for (const bool alternating : {false, true}) {
        stops_where_the_loop_does<binary16_arithmetic>(alternating, 100000);
        stops_where_the_loop_does<bfloat16_arithmetic>(alternating, 100000);
    }
    stops_where_the_loop_does<binary32_arithmetic>(false, 4000000);
    // The published stops: binary16 at 7.0859375 (term 513 the first it
    // absorbs), bfloat16 at 5.0625, binary32 at 15.403683 (from term 2^21).
    EXPECT_EQ(ordinary_series_stop_of<binary16_arithmetic>(false).value, 7.0859375);
    EXPECT_EQ(ordinary_series_stop_of<binary16_arithmetic>(false).last_change, 512);
    EXPECT_EQ(ordinary_series_stop_of<bfloat16_arithmetic>(false).value, 5.0625);
    EXPECT_EQ(ordinary_series_stop_of<binary32_arithmetic>(false).last_change + 1, std::int64_t{1} << 21);
    EXPECT_EQ(static_cast<float>(ordinary_series_stop_of<binary32_arithmetic>(false).value), 15.403683f);
}

}  // namespace
