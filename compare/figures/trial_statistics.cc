#include "compare/figures/trial_statistics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "base/binary128_math.h"
#include "engine/binary64_exact_accumulator.h"
#include "engine/exact_ratio.h"

namespace {

constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();

// The statistics where some sample is an infinity or a NaN.
trial_statistics not_finite_statistics(std::span<const double> x) {
    bool nan = false, up = false, down = false;
    for (const double v : x) {
        nan = nan || std::isnan(v);
        up = up || v == std::numeric_limits<double>::infinity();
        down = down || v == -std::numeric_limits<double>::infinity();
    }
    if (nan) return {not_a_number, not_a_number, not_a_number, not_a_number};
    const double mean = up && down ? not_a_number : up ? std::numeric_limits<double>::infinity()
                                                       : -std::numeric_limits<double>::infinity();
    return {mean, not_a_number, *std::min_element(x.begin(), x.end()), *std::max_element(x.begin(), x.end())};
}

}  // namespace

// WHY THE FIGURES ARE GOOD TO THE DIGITS SHOWN
//
// The mean: the samples' sum is exact (binary64_exact_accumulator), and so
// is its quotient by K (exact_ratio): the mean shown is the true mean of the
// samples rounded once.
//
// The standard deviation, in binary128 (u = 2^-113), for K <= 10^4 < 2^14.
// m = fl(fl(S) / K) is within 2u |mean| of the mean, and
// sum (x_i - m)^2 = sum (x_i - mean)^2 + K (m - mean)^2 exactly (the cross
// terms add to 0): taking m adds at most 4 K u^2 mean^2, second order. Where
// the samples differ, the one of largest magnitude M differs from some other
// by at least half its spacing, 2^-53 M >= 2^-53 |mean|, so
// sum (x_i - mean)^2 >= 2^-107 mean^2 / 2, and the term m adds is below
// 8 K 2^-226 2^107 = K 2^-116 of it. Each x_i is exact in binary128, each
// d_i = fl(x_i - m) within u of x_i - m relatively, its square within 3u,
// and the K squares, none negative, are added with K - 1 roundings: the sum
// is within (K + 3) u + K 2^-116 < 2^-98 of the true one, relatively; the
// division and the square root (correctly rounded) add u each, the root
// halving the rest. The sd is within 2^-98 of the true one before its
// rounding to binary64: it rounds to the true sd's nearest binary64 number
// but where the true sd lies within 2^-98 of halfway between two (as with
// a few distinct samples it can), and then to one of those two. Where
// every sample is the same, S = K x exactly (K x has at most 67 bits),
// m = x, every d_i = 0 and the sd is 0. No step overflows or underflows:
// |d_i| < 2^1025 and d_i^2 is within binary128's normal range.
trial_statistics statistics_of(std::span<const double> x) {
    if (x.empty()) return {not_a_number, not_a_number, not_a_number, not_a_number};
    binary64_exact_accumulator sum;
    for (const double v : x) sum.add(v);
    if (!sum.finite()) return not_finite_statistics(x);
    const binary64_fixed_sum exact = sum.value();
    const auto count = static_cast<std::int64_t>(x.size());
    trial_statistics s{};
    const double magnitude = to_binary64(magnitude_of(exact) / ratio_of(static_cast<unsigned __int128>(count)));
    s.mean = exact.negative ? -magnitude : magnitude;
    s.min = *std::min_element(x.begin(), x.end());
    s.max = *std::max_element(x.begin(), x.end());
    if (count == 1) {
        s.sd = not_a_number;
        return s;
    }
    const binary128 m = rounded_to_binary128(exact, false) / static_cast<binary128>(count);
    binary128 squares = 0;
    for (const double v : x) {
        const binary128 d = static_cast<binary128>(v) - m;
        squares += d * d;
    }
    s.sd = static_cast<double>(square_root(squares / static_cast<binary128>(count - 1)));
    return s;
}

const char* name_of(statistic s) {
    switch (s) {
        case statistic::mean: return "mean";
        case statistic::sd: return "sd";
        case statistic::min: return "min";
        case statistic::max: break;
    }
    return "max";
}

double statistic_of(const trial_statistics& s, statistic which) {
    switch (which) {
        case statistic::mean: return s.mean;
        case statistic::sd: return s.sd;
        case statistic::min: return s.min;
        case statistic::max: break;
    }
    return s.max;
}
