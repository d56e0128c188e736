// Every rounding mode's single rounding in binary16 and bfloat16 against an
// independent rounding of the exact result: a + b and a - b over a dense
// sample of operand pairs (every pair with SUMERR_PAIR_STRIDE=1: about a day), the
// series' terms 1 / F(i) for every i up to where binary16's terms are 0, the
// generic rounding to nearest against each format's own operations; the
// overflow and the sign of an exact zero in every mode.
//
// The reference knows nothing of the code's cut: the exact result is the
// engine's exact fixed-point sum (or, for a quotient, products exact in
// binary64), its neighbours are found by a binary search in the table of
// the format's numbers by encoding, and each mode picks one of the two by
// its definition; a stochastic mode's pick is the comparison of the draw's
// word r with floor(f 2^64), f = (|x| - lower) / spacing, worked out from
// the neighbours exactly.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compare/methods/exact_operations.h"
#include "compare/methods/format_arithmetic.h"
#include "compare/methods/format_series_terms.h"
#include "engine/exact_accumulator.h"
#include "engine/exact_fixed_sum.h"

namespace {

constexpr std::uint64_t test_key = 0x243f6a8885a308d3u;

// The format's numbers >= 0 by encoding, from 0 to the largest finite one,
// and after them 2^(e_max + 1), where the infinity stands: as exact fixed
// sums and as the binary32 that holds each (the last: infinity).
struct format_table {
    number_format format;
    int p, e_min, e_max;
    std::vector<exact_fixed_sum> exact;
    std::vector<binary32> held;
};

exact_fixed_sum power_of_two_sum(int k) {
    exact_fixed_sum s;
    const int bit = k - exact_fixed_sum::unit_exponent;
    s.magnitude[static_cast<std::size_t>(bit / 64)] = std::uint64_t{1} << (bit % 64);
    return s;
}

format_table table_of(number_format format) {
    format_table t{format, 0, 0, 0, {}, {}};
    if (format == number_format::fp16) {
        t.p = 11, t.e_min = -14, t.e_max = 15;
        for (std::uint32_t enc = 0; enc < 0x7c00; ++enc) {
            const std::uint32_t e = enc >> 10, f = enc & 1023;
            t.held.push_back(e == 0 ? std::ldexp(static_cast<binary32>(f), -24)
                                    : std::ldexp(static_cast<binary32>(1024 + f), static_cast<int>(e) - 25));
        }
    } else {
        t.p = 8, t.e_min = -126, t.e_max = 127;
        for (std::uint32_t enc = 0; enc < 0x7f80; ++enc) t.held.push_back(std::bit_cast<binary32>(enc << 16));
    }
    for (const binary32 v : t.held) t.exact.push_back(fixed_sum_of(v));
    t.exact.push_back(power_of_two_sum(t.e_max + 1));
    t.held.push_back(INFINITY);
    return t;
}

bool magnitude_below(const exact_fixed_sum& a, const exact_fixed_sum& b) {
    for (std::size_t k = exact_fixed_sum::limb_count; k-- > 0;)
        if (a.magnitude[k] != b.magnitude[k]) return a.magnitude[k] < b.magnitude[k];
    return false;
}

exact_fixed_sum magnitude_of(exact_fixed_sum s) {
    s.negative = false;
    return s;
}

// Where an exact value lies among the format's numbers: |x| between
// exact[lower] and exact[lower + 1], or equal to exact[lower]; f's first 64
// bits and whether it has more; whether |x| is nearer the upper neighbour,
// or halfway.
struct placed {
    bool negative;
    std::size_t lower;
    bool exact;
    bool beyond;  // |x| >= 2^(e_max + 1)
    int nearer;   // -1 lower, +1 upper, 0 halfway
    std::uint64_t f64;
    bool f_more;
};

placed place(const format_table& t, const exact_fixed_sum& x) {
    placed r{x.negative, 0, false, false, 0, 0, false};
    const exact_fixed_sum m = magnitude_of(x);
    if (!magnitude_below(m, t.exact.back())) {
        r.beyond = true;
        return r;
    }
    // The last number at or below |x|.
    const auto above = std::upper_bound(t.exact.begin(), t.exact.end(), m, magnitude_below);
    r.lower = static_cast<std::size_t>(above - t.exact.begin()) - 1;
    const exact_fixed_sum below_part = difference(m, t.exact[r.lower]);
    r.exact = below_part.is_zero();
    if (r.exact) return r;
    const exact_fixed_sum above_part = difference(t.exact[r.lower + 1], m);
    r.nearer = magnitude_below(below_part, above_part) ? -1 : magnitude_below(above_part, below_part) ? 1 : 0;
    // The spacing is a power of two, 2^k units: f 2^64 = below_part 2^(64 - k).
    const int k = difference(t.exact[r.lower + 1], t.exact[r.lower]).bit_width() - 1;
    if (k <= 64) {
        r.f64 = static_cast<std::uint64_t>(below_part.bits_from(0) << (64 - k));
    } else {
        r.f64 = static_cast<std::uint64_t>(below_part.bits_from(k - 64));
        for (int b = 0; b < k - 64 && !r.f_more; ++b) r.f_more = below_part.bit(b);
    }
    return r;
}

// The pick of each mode between the neighbours, by its definition: the held
// binary32 value (infinity beyond the largest finite number). `r` is the
// draw's word, `bits` the random bits compared (0: all); `undecided` is set
// where the first word leaves a stochastic pick open.
binary32 picked(const format_table& t, const placed& x, rounding_mode mode, std::uint64_t r, int bits,
                bool& undecided) {
    const binary32 largest = t.held[t.held.size() - 2];
    const auto signed_value = [&](binary32 v) { return x.negative ? -v : v; };
    if (x.beyond) {
        const bool to_infinity = mode == rounding_mode::nearest_even || is_stochastic(mode) ||
                                 (mode == rounding_mode::upward && !x.negative) ||
                                 (mode == rounding_mode::downward && x.negative);
        return signed_value(to_infinity ? INFINITY : largest);
    }
    if (x.exact) return signed_value(t.held[x.lower]);
    bool up = false;
    switch (mode) {
        case rounding_mode::nearest_even: up = x.nearer > 0 || (x.nearer == 0 && x.lower % 2 == 1); break;
        case rounding_mode::toward_zero: up = false; break;
        case rounding_mode::upward: up = !x.negative; break;
        case rounding_mode::downward: up = x.negative; break;
        case rounding_mode::to_odd: up = x.lower % 2 == 0; break;  // the odd encoding
        case rounding_mode::stochastic:
            if (bits == 0) {
                undecided = r == x.f64 && x.f_more;
                up = r < x.f64;
            } else {
                const unsigned __int128 sum = static_cast<unsigned __int128>(x.f64 >> (64 - bits)) + (r >> (64 - bits));
                up = (sum >> bits) != 0;
            }
            break;
        case rounding_mode::stochastic_equal: up = (r >> 63) != 0; break;
    }
    return signed_value(t.held[x.lower + (up ? 1 : 0)]);
}

bool same(binary32 a, binary32 b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

// Every mode with its random bits: the stochastic mode with every bit and
// with a few of them.
struct mode_case {
    rounding_mode mode;
    int bits;
};
const std::vector<mode_case> every_mode_case = {
    {rounding_mode::nearest_even, 0}, {rounding_mode::toward_zero, 0}, {rounding_mode::upward, 0},
    {rounding_mode::downward, 0},     {rounding_mode::to_odd, 0},      {rounding_mode::stochastic, 0},
    {rounding_mode::stochastic, 1},   {rounding_mode::stochastic, 7},  {rounding_mode::stochastic, 64},
    {rounding_mode::stochastic_equal, 0},
};

// The operands: every `stride`-th encoding and the landmarks (zeros, the
// smallest subnormals, the ends of the binades at 1, 2^e_min and the top),
// each with both signs.
std::vector<binary32> operands_of(const format_table& t, std::size_t stride) {
    std::vector<std::size_t> at;
    for (std::size_t e = 0; e + 1 < t.held.size(); e += stride) at.push_back(e);
    const std::size_t finite = t.held.size() - 1;
    const std::size_t one = static_cast<std::size_t>(std::find(t.held.begin(), t.held.end(), 1.0f) - t.held.begin());
    const std::size_t normal = std::size_t{1} << (t.p - 1);
    for (const std::size_t e : {std::size_t{1}, std::size_t{2}, std::size_t{3}, normal - 1, normal, normal + 1,
                                one - 1, one, one + 1, finite - 2, finite - 1})
        at.push_back(e);
    std::vector<binary32> v;
    for (const std::size_t e : at) {
        v.push_back(t.held[e]);
        v.push_back(-t.held[e]);
    }
    return v;
}

std::size_t pair_stride() {
    const char* s = std::getenv("SUMERR_PAIR_STRIDE");
    return s != nullptr && std::atoi(s) > 0 ? static_cast<std::size_t>(std::atoi(s)) : 211;
}

template <number_format Format>
void check_pairs(std::size_t stride) {
    const format_table t = table_of(Format);
    const std::vector<binary32> operands = operands_of(t, stride);
    std::uint64_t wrong = 0, undecided_cases = 0, count = 0;
    for (const mode_case& m : every_mode_case) {
        with_mode(m.mode, [&](auto mode) {
            using F = arithmetic_in<Format, decltype(mode)::value>;
            for (const binary32 a : operands) {
                for (const binary32 b : operands) {
                    for (const bool minus : {false, true}) {
                        const exact_fixed_sum exact = difference(fixed_sum_of(a), fixed_sum_of(minus ? b : -b));
                        if (exact.is_zero()) continue;  // the zeros' signs: ExactZeroSigns
                        const placed x = place(t, exact);
                        ++count;
                        typename F::draws draws{};
                        if constexpr (F::stochastic) draws = random_draws{test_key, count, m.bits};
                        const std::uint64_t r = draw_word(test_key, count + 1);
                        bool undecided = false;
                        const binary32 want = picked(t, x, m.mode, r, m.bits, undecided);
                        const binary32 got = minus ? F::sub(a, b, draws) : F::add(a, b, draws);
                        if (undecided) {
                            ++undecided_cases;
                            continue;
                        }
                        if (!same(got, want) && ++wrong <= 5)
                            ADD_FAILURE() << name_of(m.mode) << " bits " << m.bits << ": " << std::hexfloat << a
                                          << (minus ? " - " : " + ") << b << " gave " << got << ", not " << want;
                    }
                }
            }
        });
    }
    EXPECT_EQ(wrong, 0u) << "of " << count;
    EXPECT_EQ(undecided_cases, 0u);  // a first word equal to f's: probability 2^-64 a case
}

TEST(RoundingModes, Binary16SumsAndDifferencesAgainstExactResults) { check_pairs<number_format::fp16>(pair_stride()); }

TEST(RoundingModes, Bfloat16SumsAndDifferencesAgainstExactResults) { check_pairs<number_format::bf16>(pair_stride()); }

// 1/d for d >= 1 a number of the format: L <= 1/d <= U exactly when
// L d <= 1 <= U d, products of two numbers of at most 24 bits, exact in
// binary64; f = (1 - L d) / ((U - L) d), its first 64 bits by integers.
placed place_reciprocal(const format_table& t, binary32 d) {
    placed r{false, 0, false, false, 0, 0, false};
    const double dd = d;
    std::size_t lo = 0, hi = t.held.size() - 2;  // the largest finite
    while (lo < hi) {
        const std::size_t mid = (lo + hi + 1) / 2;
        if (static_cast<double>(t.held[mid]) * dd <= 1) {
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    r.lower = lo;
    const double below = 1 - static_cast<double>(t.held[lo]) * dd;  // exact: L d lies in [1/2, 1]
    r.exact = below == 0;
    if (r.exact) return r;
    const double spacing = static_cast<double>(t.held[lo + 1]) - static_cast<double>(t.held[lo]);
    const double above = static_cast<double>(t.held[lo + 1]) * dd - 1;
    r.nearer = below < above ? -1 : below > above ? 1 : 0;
    // f 2^64 = below 2^64 / (spacing d): with below = B 2^b, spacing d = D 2^s
    // (B, D integers below 2^53), floor(B 2^(b - s + 64) / D).
    int b = 0, s = 0;
    const auto big_b = static_cast<std::uint64_t>(std::ldexp(std::frexp(below, &b), 53));
    const auto big_d = static_cast<std::uint64_t>(std::ldexp(std::frexp(spacing * dd, &s), 53));
    const int shift = b - s + 64;
    EXPECT_TRUE(shift >= 0 && shift <= 64) << shift;  // f < 1: B 2^(b - s) < D
    const unsigned __int128 n = static_cast<unsigned __int128>(big_b) << shift;
    r.f64 = static_cast<std::uint64_t>(n / big_d);
    r.f_more = n % big_d != 0;
    return r;
}

// Term i = 1 / F(i) in every mode: i rounded first (the table's pick for the
// integer i, exact as a fixed sum), then the quotient; the rounding of i
// draws word 2i - 1 of the terms' stream, the quotient's word 2i.
template <number_format Format>
void check_terms(std::int64_t last) {
    const format_table t = table_of(Format);
    std::uint64_t wrong = 0, undecided_cases = 0;
    for (const mode_case& m : every_mode_case) {
        with_mode(m.mode, [&](auto mode) {
            using F = arithmetic_in<Format, decltype(mode)::value>;
            typename F::draws terms{};
            if constexpr (F::stochastic) terms = random_draws{test_key, 0, m.bits};
            for (std::int64_t i = 1; i <= last; ++i) {
                // i as a count of 2^-149: i 2^149, bit 149 = bit 21 of limb 2.
                exact_fixed_sum exact_i;
                exact_i.magnitude[2] = static_cast<std::uint64_t>(i) << 21;
                bool undecided = false;
                const binary32 d = picked(t, place(t, exact_i), m.mode,
                                          draw_word(test_key, 2 * static_cast<std::uint64_t>(i) - 1), m.bits, undecided);
                const binary32 want_magnitude =
                    std::isinf(d) ? 0.0f
                                  : picked(t, place_reciprocal(t, d), m.mode,
                                           draw_word(test_key, 2 * static_cast<std::uint64_t>(i)), m.bits, undecided);
                const binary32 got = format_series_term<F>(i, false, terms);
                if (undecided) {
                    ++undecided_cases;
                    continue;
                }
                if (!same(got, want_magnitude) && ++wrong <= 5)
                    ADD_FAILURE() << name_of(m.mode) << " bits " << m.bits << ": term " << i << std::hexfloat
                                  << " gave " << got << ", not " << want_magnitude << " (1/" << d << ")";
                // The alternating series' even terms are the negations.
                if (i % 2 == 0 && !same(format_series_term<F>(i, true, terms), -got)) ++wrong;
            }
        });
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(undecided_cases, 0u);
}

TEST(RoundingModes, Binary16TermsAgainstExactQuotients) { check_terms<number_format::fp16>(66000); }

TEST(RoundingModes, Bfloat16TermsAgainstExactQuotients) { check_terms<number_format::bf16>(70000); }

// The generic rounding (exact_operations.h) to nearest is the format's own
// operation: binary32's and binary64's hardware sums, the 16-bit formats'
// binary32 sum rounded once (format_arithmetic.h), over random operands
// and the same landmarks.
TEST(RoundingModes, GenericRoundingToNearestIsEachFormatsOwn) {
    std::uint64_t state = 12345, wrong = 0;
    const auto next = [&state] { return state = mix64(state + draw_step); };
    no_draws none;
    for (int n = 0; n < 400000; ++n) {
        const std::uint64_t w = next();
        const auto a32 = std::bit_cast<binary32>(static_cast<std::uint32_t>(w));
        const auto b32 = std::bit_cast<binary32>(static_cast<std::uint32_t>(w >> 32));
        if (std::isfinite(a32) && std::isfinite(b32))
            wrong += !same(rounded_sum<rounding_mode::nearest_even>(a32, b32, binary32_facts, none), a32 + b32);
        const auto a64 = std::bit_cast<double>(w);
        const auto b64 = std::bit_cast<double>(next());
        if (std::isfinite(a64) && std::isfinite(b64)) {
            const double got = rounded_sum<rounding_mode::nearest_even>(a64, b64, binary64_facts, none);
            wrong += std::bit_cast<std::uint64_t>(got) != std::bit_cast<std::uint64_t>(a64 + b64);
        }
    }
    for (const number_format f : {number_format::fp16, number_format::bf16}) {
        const format_table t = table_of(f);
        const std::vector<binary32> operands = operands_of(t, 997);
        for (const binary32 a : operands) {
            for (const binary32 b : operands) {
                const binary32 own = f == number_format::fp16 ? add<binary16_arithmetic>(a, b) : add<bfloat16_arithmetic>(a, b);
                const format_facts facts = traits_of(f);
                wrong += !same(rounded_sum<rounding_mode::nearest_even>(a, b, facts, none), own);
            }
        }
    }
    EXPECT_EQ(wrong, 0u);
}

// Beyond the range each mode gives what IEEE 754 says (the directed modes
// the largest finite number away from their direction; to odd the largest,
// whose significand is odd), in every format, sums of finite numbers.
TEST(RoundingModes, OverflowInEveryMode) {
    const binary32 inf = INFINITY;
    struct expected {
        rounding_mode mode;
        bool positive_to_infinity, negative_to_infinity;
    };
    for (const expected e : {expected{rounding_mode::nearest_even, true, true}, {rounding_mode::toward_zero, false, false},
                             {rounding_mode::upward, true, false}, {rounding_mode::downward, false, true},
                             {rounding_mode::to_odd, false, false}}) {
        SCOPED_TRACE(name_of(e.mode));
        with_mode(e.mode, [&](auto mode) {
            if constexpr (!is_stochastic(decltype(mode)::value)) {
                using H = arithmetic_in<number_format::fp16, decltype(mode)::value>;
                using B = arithmetic_in<number_format::bf16, decltype(mode)::value>;
                using S = arithmetic_in<number_format::fp32, decltype(mode)::value>;
                using D = arithmetic_in<number_format::fp64, decltype(mode)::value>;
                no_draws none;
                const binary32 b16 = 65504, bf = 0x1.fep127f, s32 = std::numeric_limits<binary32>::max();
                const double d64 = std::numeric_limits<double>::max();
                EXPECT_TRUE(same(H::add(b16, b16, none), e.positive_to_infinity ? inf : b16));
                EXPECT_TRUE(same(H::sub(-b16, b16, none), e.negative_to_infinity ? -inf : -b16));
                EXPECT_TRUE(same(B::add(bf, bf, none), e.positive_to_infinity ? inf : bf));
                EXPECT_TRUE(same(B::sub(-bf, bf, none), e.negative_to_infinity ? -inf : -bf));
                EXPECT_TRUE(same(S::add(s32, s32, none), e.positive_to_infinity ? inf : s32));
                EXPECT_TRUE(same(S::add(-s32, -s32, none), e.negative_to_infinity ? -inf : -s32));
                EXPECT_EQ(D::add(d64, d64, none), e.positive_to_infinity ? HUGE_VAL : d64);
                EXPECT_EQ(D::add(-d64, -d64, none), e.negative_to_infinity ? -HUGE_VAL : -d64);
                // Just past the largest finite number, below the nearest
                // mode's threshold: only up (and away from it) goes on.
                EXPECT_TRUE(same(H::add(b16, 8, none), e.mode == rounding_mode::upward ? inf : b16));
                EXPECT_TRUE(same(S::add(s32, 0x1p100f, none), e.mode == rounding_mode::upward ? inf : s32));
            }
        });
    }
}

// An exact zero sum: the sign of both operands where they are zeros of one
// sign, else +0, and -0 rounding down (IEEE 754, 6.3).
TEST(RoundingModes, ExactZeroSigns) {
    for (const mode_case& m : every_mode_case) {
        SCOPED_TRACE(name_of(m.mode));
        with_mode(m.mode, [&](auto mode) {
            using F = arithmetic_in<number_format::bf16, decltype(mode)::value>;
            using D = arithmetic_in<number_format::fp64, decltype(mode)::value>;
            typename F::draws d{};
            typename D::draws dd{};
            const bool down = m.mode == rounding_mode::downward;
            EXPECT_EQ(std::signbit(F::add(1.5f, -1.5f, d)), down);
            EXPECT_EQ(std::signbit(F::sub(0.25f, 0.25f, d)), down);
            EXPECT_EQ(std::signbit(F::add(0.0f, -0.0f, d)), down);
            EXPECT_FALSE(std::signbit(F::add(0.0f, 0.0f, d)));
            EXPECT_TRUE(std::signbit(F::add(-0.0f, -0.0f, d)));
            EXPECT_EQ(std::signbit(D::add(0.1, -0.1, dd)), down);
        });
    }
}

}  // namespace
