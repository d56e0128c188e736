// The exact sum of binary64 values (every format's values are binary64
// numbers), in the fixed point of engine/exact_fixed_sum.h: an integer count
// of 2^-149. It holds every value of the 16-bit formats and of binary32, and
// the binary64 values that are whole counts of 2^-149 below 2^154 (the
// series' terms among them); any other value makes the sum unknown.
//
// WHY IT IS EXACT
// A finite binary64 value with biased exponent E (0..2046) and significand m
// (below 2^53; E = 0 is the subnormals' and zero's) is m * 2^(max(E, 1) -
// 1075), that is m * 2^s counts of 2^-149 with s = max(E, 1) - 926. Terms of
// one E are added as signed integers in their bin; 512 terms of below 2^53
// stay below 2^62, so a bin folded every 512 terms never overflows. A bin of
// s < 0 holds a sum of values each divisible by 2^-s (checked per term), so
// it is divisible too and shifting it right is exact. Folding adds
// bin * 2^s into the 384-bit two's complement total; with s <= 250 every
// term (m below 2^53) is below 2^303 counts, that is below 2^154, and up to
// 2^62 terms stay below 2^365 < 2^383: the total never overflows and its
// sign bit is right. (A folded bin, below 2^62 shifted by at most 250, is
// below 2^312, well within the total.)
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "engine/exact_fixed_sum.h"
#include "engine/wide_integer.h"

class format_exact_sum {
public:
    void add(double x) {
        const std::uint64_t b = std::bit_cast<std::uint64_t>(x);
        const int e = static_cast<int>((b >> 52) & 0x7ff);
        std::int64_t m = static_cast<std::int64_t>(b & ((std::uint64_t{1} << 52) - 1));
        if (e != 0) m |= std::int64_t{1} << 52;
        if (e == 0x7ff) {
            known_ = false;
            return;
        }
        if (m == 0) {
            not_negative_zero_ = not_negative_zero_ || (b >> 63) == 0;
            return;
        }
        not_negative_zero_ = true;
        const int s = (e == 0 ? 1 : e) - 926;
        if (s > 250 || (s < 0 && std::countr_zero(static_cast<std::uint64_t>(m)) < -s)) {
            known_ = false;
            return;
        }
        if ((b >> 63) != 0) m = -m;
        if (!touched_[e]) {
            touched_[e] = true;
            used_.push_back(e);
        }
        bins_[e] += m;
        if (++pending_ == 512) fold();
    }

    // False once a value the fixed point cannot hold was added.
    bool known() const { return known_; }
    // Every value added is -0 (true before the first).
    bool all_negative_zero() const { return !not_negative_zero_; }

    exact_fixed_sum value() {
        fold();
        exact_fixed_sum sum;
        sum.magnitude = total_;
        sum.negative = (total_.back() >> 63) != 0;
        if (sum.negative) negate(sum.magnitude);
        return sum;
    }

private:
    void fold() {
        for (const int e : used_) {
            const int s = (e == 0 ? 1 : e) - 926;
            const std::int64_t bin = bins_[e];
            if (bin != 0) add_shifted(total_, s < 0 ? bin >> -s : bin, s < 0 ? 0 : s);
            bins_[e] = 0;
            touched_[e] = false;
        }
        used_.clear();
        pending_ = 0;
    }

    std::array<std::int64_t, 2048> bins_{};
    std::array<bool, 2048> touched_{};
    std::vector<int> used_;
    int pending_ = 0;
    wide_integer<exact_fixed_sum::limb_count> total_{};
    bool known_ = true;
    bool not_negative_zero_ = false;
};
