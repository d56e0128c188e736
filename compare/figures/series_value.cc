#include "compare/figures/series_value.h"

#include "base/binary128_math.h"
#include "base/binary_parts.h"

namespace {

// Up to here the sum is formed term by term in binary128; above, from the
// asymptotic expansion. Direct: each of the n quotients 1/i and each of the
// n additions rounds by at most u = 2^-113 relative to a partial sum below
// H_n + 1, so the error stays below 2 n u (H_n + 1) < 2e4 * 9.7e-35 * 11,
// about 2e-29: far below 1e-25 relative, as H_n >= 1.
constexpr std::int64_t direct_limit = 10000;

// Euler's constant to 40 digits (more than binary128 holds).
const binary128 euler_gamma = 0.5772156649015328606065120900824024310422Q;

}  // namespace

binary128 harmonic_partial_sum(std::int64_t n) {
    if (n <= direct_limit) {
        // From the smallest term up, so each addition adds to a sum of the
        // smaller terms (the bound above does not depend on it).
        binary128 sum = 0;
        for (std::int64_t i = n; i >= 1; --i) sum += 1 / static_cast<binary128>(i);
        return sum;
    }
    // H_n = ln n + gamma + 1/(2n) - sum_k B_2k / (2k n^2k): with
    // B_2 = 1/6, B_4 = -1/30, B_6 = 1/42 the terms -1/(12 n^2), +1/(120 n^4),
    // -1/(252 n^6); the remainder lies between 0 and the next term,
    // 1/(240 n^8) < 5e-35 for n > 10^4. logq errs by about an ulp of
    // ln n < 25, some 5e-33; the other terms' roundings are smaller: about
    // 1e-32 in all, below 1e-31 relative.
    const binary128 x = static_cast<binary128>(n);
    const binary128 inv2 = 1 / (x * x);
    const binary128 tail = inv2 * (-1 / 12.0Q + inv2 * (1 / 120.0Q - inv2 * (1 / 252.0Q)));
    return natural_log(x) + euler_gamma + 1 / (2 * x) + tail;
}

binary128 alternating_partial_sum(std::int64_t n) {
    // H_n and H_floor(n/2) are both below 25 and A_n is above 1/2 (about
    // ln 2 for large n): the difference loses under 2 digits of the ~31.
    return harmonic_partial_sum(n) - harmonic_partial_sum(n / 2);
}

// THE TERMS' ROUNDING, BOUNDED
//
// Term i is 1 / fl(i) rounded. To nearest, fl(i) = i (1 + d) with |d| <= u,
// and the quotient q = 1 / fl(i) rounds to q (1 + e), |e| <= u, where q is
// normal (1/i >= 10^-15 here, far inside every format's normal range, and
// fl(i) is finite: binary16's terms from 65520 on are 0, and its sums are
// always formed exactly, by runs). So t_i = (1/i) (1 + e) / (1 + d), and
// |t_i - 1/i| = (1/i) |e - d| / (1 + d) <= (1/i) 2u / (1 - u). The signs of
// the alternating series are exact, so either series' sum of the terms lies
// within sum_i (1/i) 2u / (1 - u) = 2u / (1 - u) H_n of its own value. (In
// binary64 i < 2^53 is exact, d = 0, and u / (1 - u) would do; the one
// bound holds in every format.) 2u/(1 - u) H_n is formed here in binary128,
// its few roundings far below the digits shown.
binary128 term_rounding_bound(std::int64_t n, int u_exponent) {
    const binary128 u = power_of_two<binary128>(u_exponent);
    return 2 * u / (1 - u) * harmonic_partial_sum(n);
}
