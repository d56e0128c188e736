#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "base/binary_parts.h"
#include "engine/compensated_step.h"
#include "engine/compensated_sum.h"
#include "engine/tracked_compensated_sum.h"

namespace {

constexpr binary32 nan_value = std::numeric_limits<binary32>::quiet_NaN();
constexpr binary32 big = 3.4e38f;

struct change_case {
    const char* what;
    std::vector<binary32> terms;
    std::int64_t last_s, last_c;  // as the companion has always printed them
};

// Where s and c last changed: a change of bits, so a step between +0 and -0
// counts, but a NaN that becomes a NaN does not, whichever NaN it is. The sums themselves are
// compensated_sum's, bit for bit.
TEST(TrackedCompensatedSum, LastChangesOfSAndC) {
    const change_case cases[] = {
        {"one term sets s, c never moves", {1.0f}, 1, 0},
        {"one -0 term", {-0.0f}, 1, 0},
        {"a term lost in s goes to c", {1.0e30f, 1.0f, -1.0e30f}, 3, 2},
        {"s stays, c moves and returns to +0", {1.0f, 1.0e-8f, 1.0e-8f, -1.0e-8f, -1.0e-8f}, 1, 5},
        {"zeros of both signs: -0 + +0 = +0 is a change of s", {-0.0f, -0.0f, 0.0f, -0.0f}, 3, 0},
        {"zeros, then a value and back to +0", {-0.0f, -0.0f, 0.0f, -0.0f, 1.0f, -1.0f}, 6, 0},
        {"a NaN term: s and c stay that NaN", {1.0f, nan_value, 2.0f, 3.0f, 1.0e-9f}, 2, 2},
        {"overflow: s stays infinite, c the NaN of its error", {1.0f, big, big, -big, 1.0f, 1.0e-8f}, 3, 3},
        // NaNs of both signs: which of two NaNs an addition passes on is the
        // compiler's choice, so no step between NaNs may count.
        {"NaNs of both signs", {-nan_value, nan_value, nan_value, -nan_value}, 1, 2},
        {"small terms around 1", {1.0f, 1.0e-8f, 1.0e-8f, -1.0e-8f, -1.0e-8f, 1.0e-8f, 3.0f, -3.0f}, 8, 6},
    };
    for (const change_case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto n = static_cast<std::int32_t>(c.terms.size());
        const tracked_compensated_result r = tracked_compensated_sum(n, c.terms.data());
        EXPECT_EQ(r.last_s_change, c.last_s);
        EXPECT_EQ(r.last_c_change, c.last_c);
        const compensated_result plain = compensated_sum(n, c.terms.data(), nullptr);
        // (Bit for bit, but any NaN for a NaN: which one the two compiled
        // copies pass on is theirs to choose.)
        const auto same = [](binary32 a, binary32 b) { return bits_of(a) == bits_of(b) || (a != a && b != b); };
        EXPECT_TRUE(same(r.sums.sum, plain.sum));
        EXPECT_TRUE(same(r.sums.correction, plain.correction));
    }
}

// A change of the value shown, as the companion counts it.
TEST(TrackedCompensatedSum, WhatCountsAsAChange) {
    EXPECT_TRUE(value_changed(0.0f, -0.0f));
    EXPECT_TRUE(value_changed(1.0f, nan_value));
    EXPECT_TRUE(value_changed(nan_value, 1.0f));
    EXPECT_FALSE(value_changed(nan_value, -nan_value));
    EXPECT_FALSE(value_changed(-nan_value, nan_value));
    EXPECT_FALSE(value_changed(2.0, 2.0));
    EXPECT_FALSE(value_changed(std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN()));
}

}  // namespace
