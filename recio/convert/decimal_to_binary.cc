// Decimal to binary64, correctly rounded, ties to even.
//
// Two stages:
//  1. Fast path: when the significand has at most 19 digits, fits 2^53 and
//     the power of ten is exact in binary64 (10^0 .. 10^22), one binary64
//     multiplication or division rounds the exact value once: the result is
//     correctly rounded (the classic exact-operands argument). With
//     evaluation::term_by_term it is left out, and stage 2 takes every value.
//  2. Otherwise an approximation b is taken from long double arithmetic and
//     corrected by exact big-integer comparisons of the decimal value with the
//     halfway points next to b, one unit in the last place at a time. Only the
//     comparisons decide the result, so it is correct whatever the quality of
//     the approximation; the approximation only keeps the steps few.
//
// Digits beyond the 780th significant one only matter as "something nonzero
// follows": a halfway point of binary64 has at most 767 significant digits,
// so such a tail is replaced by a single digit 1 in the 781st place, which
// keeps the value strictly between the same neighbouring halfway points.
#include "recio/convert/decimal_to_binary.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "base/binary_parts.h"
#include "recio/convert/big_natural.h"
#include "recio/convert/number_chars.h"

namespace {

constexpr int max_exact_digits = 780;
constexpr std::int64_t exponent_limit = 1000000000;  // far beyond any finite value


bool equals_ignoring_case(const char* p, const char* end, std::string_view word) {
    if (static_cast<std::size_t>(end - p) != word.size()) return false;
    for (char w : word) {
        if (lower(*p++) != w) return false;
    }
    return true;
}

// EIGHT DIGITS AT A TIME
// The digits of a mantissa are taken from an 8-byte word loaded at once
// (first character in the lowest byte). A byte b is a digit exactly when its
// high nibble is 3 and that of b + 6 is still 3 (b <= 0x39). Adding 6 to
// every byte can carry into the next byte only from a byte >= 0xFA, which is
// no digit, so the bytes before the first non-digit are judged correctly.
static_assert(std::endian::native == std::endian::little, "digit words assume little-endian loads");

inline std::uint64_t load_word(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// How many bytes of the word, from its first, are digits: 0 to 8.
inline int leading_digits(std::uint64_t word) {
    constexpr std::uint64_t high_nibbles = 0xF0F0F0F0F0F0F0F0ULL;
    const std::uint64_t not_digit =
        ((word & high_nibbles) | (((word + 0x0606060606060606ULL) & high_nibbles) >> 4)) ^ 0x3333333333333333ULL;
    return not_digit == 0 ? 8 : std::countr_zero(not_digit) / 8;
}

// The value of the first n (1 to 8) digits of the word. The digit bytes are
// moved to the top (zeros in front change nothing), then combined in pairs,
// fours and the eight: byte i holds 10 d_i + d_(i+1) after the first step
// (at most 99, no carry), and one multiplication per half gathers
// d0d1 * 10^6 + d2d3 * 10^4 + d4d5 * 10^2 + d6d7 in the upper 32 bits, the
// lower halves (below 2^32) carrying nothing into them.
inline std::uint64_t digits_value(std::uint64_t word, int n) {
    std::uint64_t v = (word - 0x3030303030303030ULL) << (8 * (8 - n));
    v = v * 10 + (v >> 8);
    constexpr std::uint64_t bytes_0_4 = 0x000000FF000000FFULL;
    return ((v & bytes_0_4) * (100 + (1000000ULL << 32)) + ((v >> 16) & bytes_0_4) * (1 + (10000ULL << 32))) >> 32;
}

constexpr std::uint64_t pow10_u64[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// Optional sign and at least one digit; saturates far outside every range.
inline bool parse_exponent(const char*& p, const char* end, std::int64_t& out) {
    const char first = p != end ? *p : '\0';
    const bool negative = first == '-';
    p += negative || first == '+' ? 1 : 0;
    if (p == end || !is_digit(*p)) return false;
    std::int64_t e = 0;
    for (; p != end && is_digit(*p); ++p) {
        if (e < exponent_limit) e = e * 10 + (*p - '0');
    }
    out = negative ? -e : e;
    return true;
}

enum class real_kind { number, infinity, nan, invalid };

// A whole value: a number, or a word after an optional sign.
real_kind parse_real(std::string_view chars, decimal_number& r) {
    const char* const p = chars.data();
    const char* const end = p + chars.size();
    const char* const word = p != end && is_sign(*p) ? p + 1 : p;
    if (word != end && (lower(*word) == 'i' || lower(*word) == 'n')) {
        r.negative = *p == '-';
        r.explicit_plus = *p == '+';
        if (equals_ignoring_case(word, end, "inf") || equals_ignoring_case(word, end, "infinity")) {
            return real_kind::infinity;
        }
        return equals_ignoring_case(word, end, "nan") ? real_kind::nan : real_kind::invalid;
    }
    const char* const stop = scan_decimal(p, end, r);
    return stop != nullptr && stop == end ? real_kind::number : real_kind::invalid;
}

constexpr double exact_pow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr std::uint64_t two_53 = std::uint64_t{1} << 53;

// Stage 1; false when the exact-operands argument does not apply (and for
// zero, whose exponent may be anything).
inline bool fast_binary64(const decimal_number& r, double& out) {
    if (r.w == 0 || r.truncated || r.w > two_53) return false;
    std::int64_t e = r.w_exponent();
    std::uint64_t w = r.w;
    // Move surplus powers of ten into the significand while it stays exact.
    while (e > 22 && w <= two_53 / 10) {
        w *= 10;
        --e;
    }
    if (e > 22 || e < -22) return false;
    const double x = static_cast<double>(w);
    out = e >= 0 ? x * exact_pow10[e] : x / exact_pow10[-e];
    return true;
}

// The decimal value D * 10^e held so that it can be compared exactly with
// h * 2^f: left * 2^left_exp2 on one side, h * right_pow5 * 2^(f + right_exp2)
// on the other.
struct exact_decimal {
    big_natural left;
    int left_exp2 = 0;
    big_natural right_pow5{1};
    int right_exp2 = 0;

    // Sign of (value - h * 2^f).
    int compare_with(std::uint64_t h, int f) const {
        big_natural right = right_pow5;
        right.multiply_add(h, 0);
        const int rexp = f + right_exp2;
        if (left_exp2 >= rexp) {
            big_natural l = left;
            l.shift_left(left_exp2 - rexp);
            return compare(l, right);
        }
        right.shift_left(rexp - left_exp2);
        return compare(left, right);
    }
};

// Called only for values with 10^-325 < value < 10^310. With D below 10^781
// (780 digits and the tail digit) that bounds e below by -1106. Every operand
// of compare_with then stays below 2^2630, within big_natural's inline limbs:
// its unshifted side is D < 2^2595, or D * 5^e < 10^310 / 2^e <= 2^1030, or
// h * 5^-e < 2^55 * 5^1106 < 2^2624; the shifted side is the other one times
// the ratio of the value to the halfway point, which the approximation keeps
// within 64 either way (at worst 10^310 against DBL_MAX, or 10^-325 against
// 2^-1075 when the approximation is 0).
void build_exact(const decimal_number& r, exact_decimal& x) {
    constexpr std::uint64_t pow10_19 = 10000000000000000000ULL;
    std::uint64_t chunk = 0;
    int chunk_digits = 0;
    std::int64_t taken = 0;
    bool tail_nonzero = false;
    for (const char* p = r.mantissa_begin; p != r.mantissa_end; ++p) {
        if (!is_digit(*p)) continue;
        const unsigned d = static_cast<unsigned>(*p - '0');
        if (taken == 0 && d == 0) continue;
        if (taken == max_exact_digits) {
            tail_nonzero = tail_nonzero || d != 0;
            continue;
        }
        chunk = chunk * 10 + d;
        ++taken;
        if (++chunk_digits == 19) {
            x.left.multiply_add(pow10_19, chunk);
            chunk = 0;
            chunk_digits = 0;
        }
    }
    std::uint64_t chunk_scale = 1;
    for (int i = 0; i < chunk_digits; ++i) chunk_scale *= 10;
    x.left.multiply_add(chunk_scale, chunk);

    std::int64_t e = r.scale + (r.significant - taken);
    if (tail_nonzero) {
        x.left.multiply_add(10, 1);
        --e;
    }
    const int e10 = static_cast<int>(e);
    if (e10 >= 0) {
        x.left.multiply_by_power_of_5(e10);
        x.left_exp2 = e10;
    } else {
        x.right_pow5.multiply_by_power_of_5(-e10);
        x.right_exp2 = -e10;
    }
}

// Stage 2 for a positive value within (10^-325, 10^310).
double exact_binary64(const decimal_number& r) {
    exact_decimal x;
    build_exact(r, x);

    const long double approx =
        static_cast<long double>(r.w) * std::pow(10.0L, static_cast<long double>(r.w_exponent()));
    double b = static_cast<double>(approx);
    if (!(b <= DBL_MAX)) b = DBL_MAX;

    for (;;) {
        // b = m * 2^exp2 with an integer m below 2^53
        const auto parts = decompose(b);
        const std::uint64_t m = parts.significand;
        const int exp2 = parts.exponent;
        // Halfway up, between b and its successor: (2m + 1) * 2^(exp2 - 1).
        const int up = x.compare_with(2 * m + 1, exp2 - 1);
        if (up > 0 || (up == 0 && (m & 1) != 0)) {
            if (b == DBL_MAX) return std::numeric_limits<double>::infinity();
            b = std::nextafter(b, std::numeric_limits<double>::infinity());
            continue;
        }
        if (b == 0) return b;
        // Halfway down; below a power of two the predecessor is half as far.
        using layout = binary_layout<double>;
        const bool binade_start = m == layout::hidden_bit && exp2 > layout::min_exponent;
        const int down = binade_start ? x.compare_with(4 * m - 1, exp2 - 2)
                                      : x.compare_with(2 * m - 1, exp2 - 1);
        if (down < 0 || (down == 0 && (m & 1) != 0)) {
            b = std::nextafter(b, 0.0);
            continue;
        }
        return b;
    }
}

// Zero, values far outside the binary64 range, and stage 2.
[[gnu::noinline]] double magnitude_beyond_fast_path(const decimal_number& r) {
    if (r.w == 0) return 0.0;
    // The value lies in [10^(top - 1), 10^top).
    const std::int64_t top = r.w_exponent() + r.w_digits;
    if (top > 310) return std::numeric_limits<double>::infinity();
    if (top < -324) return 0.0;
    return exact_binary64(r);
}

// The magnitude of a parsed number, rounded to binary64.
template <evaluation how>
inline double magnitude_binary64(const decimal_number& r) {
    double out;
    if (how == evaluation::shortcuts && fast_binary64(r, out)) return out;
    return magnitude_beyond_fast_path(r);
}

template <evaluation how>
bool to_binary32(const decimal_number& r, binary32& out) {
    // The hardware conversion rounds to nearest, ties to even: at or above
    // 2^128 - 2^103 that is the infinity, at or below 2^-150 zero.
    const binary32 f = static_cast<binary32>(magnitude_binary64<how>(r));
    if (std::isinf(f)) return false;
    out = with_sign(f, r.negative);
    return true;
}

// A parsed number rounded to the target: false when it overflows the target.
bool round_number(const decimal_number& r, double& out, evaluation how) {
    const double m = how == evaluation::shortcuts ? magnitude_binary64<evaluation::shortcuts>(r)
                                                  : magnitude_binary64<evaluation::term_by_term>(r);
    out = with_sign(m, r.negative);
    return true;
}

bool round_number(const decimal_number& r, binary32& out, evaluation how) { return decimal_to_binary32(r, out, how); }

// A whole value, a number or a word, converted to binary64 or binary32.
template <class T>
std::optional<T> decimal_to(std::string_view chars, evaluation how) {
    decimal_number r;
    switch (parse_real(chars, r)) {
    case real_kind::invalid:
        return std::nullopt;
    case real_kind::infinity:
        return with_sign(std::numeric_limits<T>::infinity(), r.negative);
    case real_kind::nan:
        return quiet_nan<T>(!r.explicit_plus);
    case real_kind::number:
        break;
    }
    T out;
    if (!round_number(r, out, how)) return std::nullopt;
    return out;
}

}  // namespace

const char* scan_decimal(const char* p, const char* end, decimal_number& r) {
    r = decimal_number{};
    // Signs come at random in real data: taken without a branch.
    const char first = p != end ? *p : '\0';
    r.negative = first == '-';
    r.explicit_plus = first == '+';
    p += r.negative || r.explicit_plus ? 1 : 0;
    r.mantissa_begin = p;

    // The digits go into locals, written to `r` once at the end. Leading
    // zeros leave w at 0 and are not counted as significant: w_digits only
    // grows once w is nonzero.
    std::uint64_t w = 0;
    int w_digits = 0;
    std::int64_t extra = 0;  // significant digits beyond those in w
    bool truncated = false;
    const auto take_digits = [&] {
        const char* const start = p;
        if (w_digits == 0) {
            while (p != end && *p == '0') ++p;
        }
        // Whole words while their digits fit in w's 19: after the zeros
        // above, every digit taken here is significant.
        while (end - p >= 8 && w_digits <= 19 - 8) {
            const std::uint64_t word = load_word(p);
            const int n = leading_digits(word);
            if (n == 0) return p - start;
            w = w * pow10_u64[n] + digits_value(word, n);
            w_digits += n;
            p += n;
            if (n < 8) return p - start;
        }
        for (; p != end; ++p) {
            const auto d = static_cast<unsigned>(*p - '0');
            if (d > 9) break;
            if (w_digits < 19) {
                w = w * 10 + d;
                w_digits += w != 0 ? 1 : 0;
            } else {
                ++extra;
                truncated = truncated || d != 0;
            }
        }
        return p - start;
    };
    std::int64_t mantissa_digits = take_digits();
    std::int64_t fraction_digits = 0;
    if (p != end && *p == '.') {
        ++p;
        fraction_digits = take_digits();
        mantissa_digits += fraction_digits;
    }
    if (mantissa_digits == 0) return nullptr;
    r.w = w;
    r.w_digits = w_digits;
    r.truncated = truncated;
    r.significant = w_digits + extra;
    r.mantissa_end = p;

    // A letter with or without a signed exponent after it, or a signed
    // exponent alone; a letter alone is exponent 0.
    // (No digit can follow the mantissa without a letter between.)
    std::int64_t exponent = 0;
    if (p != end && is_exponent_letter(*p)) ++p;
    if (p != end && (is_sign(*p) || is_digit(*p)) && !parse_exponent(p, end, exponent)) return nullptr;
    r.scale = exponent - fraction_digits;
    return p;
}

std::optional<double> decimal_to_binary64(std::string_view chars, evaluation how) {
    return decimal_to<double>(chars, how);
}

std::optional<binary32> decimal_to_binary32(std::string_view chars, evaluation how) {
    return decimal_to<binary32>(chars, how);
}

bool decimal_to_binary32(const decimal_number& r, binary32& out) { return to_binary32<evaluation::shortcuts>(r, out); }

bool decimal_to_binary32(const decimal_number& r, binary32& out, evaluation how) {
    return how == evaluation::shortcuts ? to_binary32<evaluation::shortcuts>(r, out)
                                        : to_binary32<evaluation::term_by_term>(r, out);
}
