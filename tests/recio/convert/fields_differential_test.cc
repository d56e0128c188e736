// The general field derived a second way and compared over many values: the
// digits from the C library (glibc's printf for binary32 widened to binary64,
// which is exact; libquadmath for binary128), the form from the decision steps
// written out plainly below. The seed is printed, and SUMERR_FIELDS_SEED
// repeats a run; a mismatch prints the value as a hexfloat for the tables.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "base/binary_parts.h"
#include "recio/convert/fields.h"
#include "support/binary128_library.h"
#include "support/library_text.h"

namespace {

// Sanitizers and unoptimised builds run the same cases, fewer of them.
#if defined(__SANITIZE_ADDRESS__) || !defined(__OPTIMIZE__)
constexpr int scale_down = 20;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
constexpr int scale_down = 20;
#else
constexpr int scale_down = 1;
#endif
#else
constexpr int scale_down = 1;
#endif

constexpr int random_single_count = 1000000 / scale_down;
constexpr int single_sum_count = 200000 / scale_down;
constexpr int wide_exact_count = 500 / scale_down;

struct field_shape {
    int w;
    int d;
};
constexpr field_shape fields_in_use[] = {{15, 7}, {15, 8}, {17, 7}, {17, 8}};

// ---- digits from the C library ------------------------------------------------

// The library's formats for each kind of value: exponent form, and fixed form
// with the point always written.
constexpr const char* exponent_format(binary32) { return "%.*e"; }
constexpr const char* exponent_format(binary128) { return "%.*Qe"; }
constexpr const char* fixed_format(binary32) { return "%#.*f"; }
constexpr const char* fixed_format(binary128) { return "%#.*Qf"; }

// |x| rounded to n significant digits by the library, read back from "d.ddde+XX".
struct library_digits {
    std::string digits;  // n digits
    int exponent;        // the decimal exponent u of the rounded value
};

template <class T>
library_digits rounded(T ax, int n) {
    const std::string s = library_text(exponent_format(ax), n - 1, ax);
    const std::size_t e = s.find('e');
    std::string digits = s.substr(0, e);
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    return {digits, std::atoi(s.c_str() + e + 1) + 1};
}

// The longest exact expansions: a binary32 value has at most 112 significant
// digits, a binary128 value fewer than 12000.
constexpr int all_digits(binary32) { return 120; }
constexpr int all_digits(binary128) { return 12000; }

// ---- the field, from the decision steps ---------------------------------------

// The fields of one value. The library's roundings are kept, since the four
// fields ask for the same ones again and again.
template <class T>
class library_fields {
public:
    explicit library_fields(T x) : negative_(x < 0), ax_(x < 0 ? -x : x) {
        // the decimal exponent of |x| itself: a rounding settles it unless it
        // carried to a power of ten; then all the digits. (The first rounding
        // is one the fields ask for again: 9 digits for binary32 and 17 for
        // binary128 are the decision roundings of the commonest cases.)
        const library_digits& r = rounded(std::is_same_v<T, binary128> ? 17 : 9);
        exponent_ = r.exponent;
        if (r.digits.find_first_not_of('0', 1) == std::string::npos && r.digits[0] == '1') {
            exponent_ = rounded(all_digits(x)).exponent;
        }
    }

    std::string field(int w, int d) {
        const int f = std::is_same_v<T, binary128> ? 35 : 9;
        const std::string sign = negative_ ? "-" : "";

        int u = exponent_;
        bool fixed = false;
        const int p = std::min(f + u, w);
        if (p >= 1) {
            const library_digits& r = rounded(p);
            u = r.exponent;
            if (u >= -1 && u <= d) {
                bool nines = p >= d;
                for (int i = 0; nines && i < d; ++i) nines = r.digits[static_cast<std::size_t>(i)] == '9';
                const char next = p > d ? r.digits[static_cast<std::size_t>(d)] : '0';
                if (nines && next >= '5') {
                    fixed = u != d;
                    if (fixed) ++u;
                } else {
                    fixed = u != -1;
                }
            }
        }

        if (fixed) {
            std::string number = library_text(fixed_format(ax_), d - u, ax_);
            if (number.rfind("0.", 0) == 0) {
                number.erase(0, 1);
                if (static_cast<int>(sign.size() + number.size()) < w - 4) number = std::string("0") + number;
            }
            const std::string text = sign + number;
            if (static_cast<int>(text.size()) > w - 4) return std::string(static_cast<std::size_t>(w), '*');
            return std::string(static_cast<std::size_t>(w - 4) - text.size(), ' ') + text + "    ";
        }
        const library_digits& r = rounded(d + 1);
        const int e = r.exponent - 1;
        std::string magnitude = std::abs(e) < 10 ? "0" : "";
        magnitude += std::to_string(std::abs(e));
        std::string exponent = magnitude.size() == 2 ? "E" : "";
        exponent += e < 0 ? "-" : "+";
        exponent += magnitude;
        const std::string text = sign + r.digits.substr(0, 1) + "." + r.digits.substr(1) + exponent;
        if (static_cast<int>(text.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
        return std::string(static_cast<std::size_t>(w) - text.size(), ' ') + text;
    }

private:
    const library_digits& rounded(int n) {
        for (const auto& [count, digits] : roundings_) {
            if (count == n) return digits;
        }
        roundings_.emplace_back(n, ::rounded(ax_, n));
        return roundings_.back().second;
    }

    bool negative_;
    T ax_;
    int exponent_;
    std::vector<std::pair<int, library_digits>> roundings_;
};

// ---- the comparison ---------------------------------------------------------------

class differential : public testing::Test {
protected:
    template <class T>
    void compare_all_fields(T x) {
        ++values_;
        library_fields<T> library(x);
        for (const field_shape& s : fields_in_use) {
            const std::string got = format_general(x, s.w, s.d);
            const std::string want = library.field(s.w, s.d);
            if (got != want && ++mismatches_ <= 10) {
                ADD_FAILURE() << hexfloat(x) << " in " << s.w << "/" << s.d << ": got \"" << got
                              << "\", the library's digits give \"" << want << "\"";
            }
        }
    }

    void report() {
        std::printf("[ differential ] %ld values in each of the four fields, seed %llu\n", values_,
                    static_cast<unsigned long long>(seed_));
    }

    static std::uint64_t choose_seed() {
        // A fixed seed, so that every run checks the same values and a
        // failure repeats; SUMERR_FIELDS_SEED tries others.
        if (const char* s = std::getenv("SUMERR_FIELDS_SEED")) return std::strtoull(s, nullptr, 0);
        return 0x5eed0f1e1d5ULL;
    }

    const std::uint64_t seed_ = choose_seed();
    std::mt19937_64 rng_{seed_};
    long values_ = 0;
    int mismatches_ = 0;
};

bool finite_nonzero(binary32 x) { return std::isfinite(x) && x != 0.0f; }
bool finite_nonzero(binary128 x) { return x == x && x != 0 && x - x == 0; }

// Mantissas of the values near powers of ten: the power itself and the
// roundings that carry, or just fail to, at 7, 8 and 9 digits and at the 17
// decision digits of a binary128 value in a 17 field (the last ones also
// where rounding twice differs from rounding once).
const char* const near_power_mantissas[] = {
    "1",          "9.9999995",           "9.99999995",          "9.999999995",
    "9.9999999",  "9.99999994999999999", "9.9999999949999999999", "9.99999999999999995",
    "9.99999999999999994999999",        "9.9999999999999999999999", "9.5", "1.00000005",
};

TEST_F(differential, SingleValues) {
    // random bit patterns: every binade equally likely, subnormals included
    for (int i = 0; i < random_single_count; ++i) {
        const binary32 x = from_bits<binary32>(static_cast<std::uint32_t>(rng_()));
        if (finite_nonzero(x)) compare_all_fields(x);
    }
    // decade boundaries: each power of ten and carry threshold, and neighbours
    for (int k = -46; k <= 39; ++k) {
        for (const char* m : near_power_mantissas) {
            const std::string text = std::string(m) + "e" + std::to_string(k);
            const binary32 centre = std::strtof(text.c_str(), nullptr);
            binary32 x = centre;
            for (int step = 0; step < 8; ++step) x = std::nextafter(x, 0.0f);
            for (int step = 0; step < 17; ++step, x = std::nextafter(x, HUGE_VALF)) {
                if (finite_nonzero(x)) {
                    compare_all_fields(x);
                    compare_all_fields(-x);
                }
            }
        }
    }
    // decimal ties: an odd integer over a power of two ends in the digit 5
    std::uniform_int_distribution<std::uint32_t> odd(0, (1u << 23) - 1);
    std::uniform_int_distribution<int> halvings(1, 24);
    for (int i = 0; i < random_single_count / 10; ++i) {
        compare_all_fields(std::ldexp(static_cast<binary32>(2 * odd(rng_) + 1), -halvings(rng_)));
    }
    report();
}

TEST_F(differential, ExactValues) {
    // sums of a few binary32 values of nearby magnitudes, as the exact sums are
    std::uniform_int_distribution<int> count(2, 8);
    std::uniform_int_distribution<int> centre(-150, 128);
    std::uniform_int_distribution<int> spread(0, 40);
    for (int i = 0; i < single_sum_count; ++i) {
        const int n = count(rng_);
        const int c = centre(rng_);
        const int s = spread(rng_);
        std::uniform_int_distribution<int> exponent(c - s, c + s);
        binary128 sum = 0;
        for (int j = 0; j < n; ++j) {
            const std::uint32_t sign_and_fraction = static_cast<std::uint32_t>(rng_()) & 0x807fffffu;
            const int biased = std::clamp(exponent(rng_) + 127, 0, 254);
            const binary32 term = from_bits<binary32>(sign_and_fraction | static_cast<std::uint32_t>(biased) << 23);
            sum += term;
        }
        if (finite_nonzero(sum)) compare_all_fields(sum);
    }
    // near powers of ten, a few units in the last place either side
    for (int k = -60; k <= 60; ++k) {
        for (const char* m : near_power_mantissas) {
            const std::string text = std::string(m) + "e" + std::to_string(k);
            const unsigned __int128 nearest = bits_of(library_binary128(text.c_str()));
            for (int step = -4; step <= 4; ++step) {
                const binary128 x = from_bits<binary128>(nearest + static_cast<unsigned __int128>(step));
                compare_all_fields(x);
                compare_all_fields(-x);
            }
        }
    }
    // random bit patterns over the whole binary128 range
    for (int i = 0; i < wide_exact_count; ++i) {
        const binary128 x = from_bits<binary128>(static_cast<unsigned __int128>(rng_()) << 64 | rng_());
        if (finite_nonzero(x)) compare_all_fields(x);
    }
    report();
}

// Single values in the fields of the binary128 sums, and the other way round,
// are covered above: every value goes through all four fields.

}  // namespace
