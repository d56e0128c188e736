#include "compare/generate/ill_conditioned.h"

#include <algorithm>
#include <cmath>

#include "base/binary_parts.h"
#include "base/seeded_random.h"
#include "engine/exact_accumulator.h"
#include "engine/exact_fixed_sum.h"
#include "engine/exact_ratio.h"

double condition_number(const std::vector<binary32>& values) {
    if (values.empty()) return 1;
    std::vector<binary32> magnitudes(values.size());
    std::transform(values.begin(), values.end(), magnitudes.begin(), [](binary32 v) { return std::fabs(v); });
    exact_accumulator sum;
    exact_accumulator magnitude;
    sum.add(values.data(), static_cast<std::int64_t>(values.size()));
    magnitude.add(magnitudes.data(), static_cast<std::int64_t>(magnitudes.size()));
    const exact_ratio total = magnitude_of(sum.value());
    const exact_ratio absolute = magnitude_of(magnitude.value());
    if (is_zero(absolute)) return 1;  // every value zero: nothing cancels
    // The quotient of the exact sums, rounded once.
    return is_zero(total) ? HUGE_VAL : to_binary64(absolute / total);
}

namespace {

// The method of Ogita, Rump and Oishi ("Accurate sum and dot product", SIAM
// J. Sci. Comput. 26(6), 2005, section 6, the generator of ill-conditioned
// sums and dot products), adapted to binary32 sums:
//  1. the first half of the values are random with exponents spread between
//     the top, about log2(C) above the bottom, and the bottom (the first at
//     the top, the last at the bottom), so that sum |x| is about 2^top;
//  2. each later value is a random value, with exponents falling linearly
//     from the top towards the bottom, minus the exact running sum, rounded
//     to binary32: the running sum is cancelled step by step;
//  3. the last value sets the exact sum T: with A = sum |x| and S the exact
//     sum of the others, the last value T - S (T of the sign opposite to S)
//     gives sum |x| / |T| = (A + |S| + |T|) / |T|, which is C for
//     |T| = (A + |S|) / (C - 1). The published generator leaves the final
//     sum to chance; fixing it here also reaches condition numbers far below
//     the list's length, where the random first half alone would exceed C;
//  4. the values are shuffled (Fisher-Yates), so that the cancellation is
//     not in the order of the list.
// Condition numbers below 10 are met by values of one sign (condition 1).
// Limits of binary32: one value has condition 1; two values x and y of
// opposite signs have |x + y| >= ulp(min(|x|, |y|)), so their condition is at
// most about 2^25 (3.4e7); from three values on (x, -x and a small one) any
// condition up to binary32's range is possible, and 1e38 is reached.

// Values stay below 2^101: sums of 10^7 of them fit binary32's range.
constexpr double top_exponent_max = 100;

// How far the running sum falls, at most, with each cancelling value.
constexpr double bits_per_step = 23;

// A random binary32 value of magnitude in [2^(e-1), 2^e), either sign:
// a 24-bit significand times a power of two, exact (e - 24 >= -149 keeps
// every bit; below that the value is rounded by ldexp to a subnormal).
binary32 random_value(seeded_random& random, int e, bool positive) {
    const auto significand = static_cast<binary32>(binary32_frame::low + random.below(binary32_frame::low));
    const binary32 v = std::ldexp(significand, e - 24);
    return positive || random.below(2) == 0 ? v : -v;
}

void add_to(exact_fixed_sum& sum, binary32 v) { sum = difference(sum, fixed_sum_of(-v)); }

std::vector<binary32> generate_once(std::int64_t n, double condition, seeded_random& random) {
    std::vector<binary32> x;
    x.reserve(static_cast<std::size_t>(n));
    if (n == 0) return x;
    if (n == 1 || condition < 10) {
        for (std::int64_t i = 0; i < n; ++i) x.push_back(random_value(random, static_cast<int>(random.below(5)), true));
        return x;
    }
    // Two values cannot get past 2^25 (above): a wider spread would only let
    // the second cancel the first exactly, leaving a sum of zero.
    const double b = n == 2 ? std::min(std::log2(condition), 24.0) : std::log2(condition);
    const double top = std::min(b, top_exponent_max);
    const double bottom = top - b;
    const std::int64_t first_half = n / 2;
    exact_fixed_sum sum;
    double magnitudes = 0;  // sum |x| to binary64's precision, plenty for a target within a factor of 10
    auto take = [&](binary32 v) {
        x.push_back(v);
        add_to(sum, v);
        magnitudes += std::fabs(static_cast<double>(v));
    };
    for (std::int64_t i = 0; i < first_half; ++i) {
        double e = bottom + random.unit() * b;
        if (i == 0) e = top;
        if (i == first_half - 1 && i > 0) e = bottom;
        take(random_value(random, static_cast<int>(std::lround(e)), false));
    }
    const std::int64_t steps = n - first_half;  // the cancelling values, the last one included
    for (std::int64_t i = 1; i < steps; ++i) {
        // The running sum follows r down by at most some 23 bits a step (each
        // value is rounded to 24 bits), and before the last value it must be
        // within 2^23 of the final sum (about 2^bottom), which that value then
        // sets: r never stands higher than the remaining steps can bring down.
        // A long list falls less than 23 bits a step anyway; a short one
        // (5 values for 1e38) falls faster near its end.
        const double linear = top - b * static_cast<double>(i) / static_cast<double>(steps);
        const double e = std::min(linear, bottom + bits_per_step * static_cast<double>(steps - i));
        const binary32 r = random_value(random, static_cast<int>(std::lround(e)), false);
        take(rounded_to_binary32(difference(fixed_sum_of(r), sum)));
    }
    const double s = to_binary64(sum);
    // A sum below about an ulp of S cannot be set by a binary32 value T - S:
    // it would round to -S and leave 0. The closest reachable is taken.
    double t = std::max((magnitudes + std::fabs(s)) / (condition - 1), std::fabs(s) * 0x1p-23);
    if (s > 0 || (s == 0 && random.below(2) == 0)) t = -t;
    const auto target = static_cast<binary32>(t);
    take(rounded_to_binary32(difference(fixed_sum_of(target), sum)));
    for (std::int64_t i = n - 1; i > 0; --i) {
        std::swap(x[static_cast<std::size_t>(i)], x[random.below(static_cast<std::uint64_t>(i) + 1)]);
    }
    return x;
}

// How far a condition number is from the one asked for, as a factor >= 1.
double miss(double achieved, double asked) {
    if (!std::isfinite(achieved)) return HUGE_VAL;
    return achieved > asked ? achieved / asked : asked / achieved;
}

}  // namespace

ill_conditioned_list generate_ill_conditioned(std::int64_t n, double condition, std::uint64_t seed) {
    seeded_random random(seed);
    ill_conditioned_list best;
    // Each attempt continues the same random stream, so the result depends
    // only on the seed. A miss comes from a final sum that the rounding of
    // one value moved (a short list cancelling more than 24 bits a step), so
    // another draw usually lands.
    constexpr int attempts = 16;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        std::vector<binary32> values = generate_once(n, condition, random);
        const double achieved = condition_number(values);
        if (attempt == 0 || miss(achieved, condition) < miss(best.condition, condition)) {
            best.values = std::move(values);
            best.condition = achieved;
        }
        if (miss(best.condition, condition) <= 10) break;
    }
    return best;
}
