// The decimal conversions against the C library: strtod (correctly rounded
// to binary64) and, for binary32, strtod followed by a cast. Generated
// strings: random significands of 1 to 40 digits over the whole exponent
// range and beyond, and strings at and next to the halfway points between
// binary32 neighbours and between binary64 neighbours, where rounding twice
// differs from rounding once. The seed is printed; SUMERR_SEED repeats a run.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <random>
#include <string>

#include "recio/convert/decimal_to_binary.h"
#include "recio/convert/integer_conversion.h"
#include "support/build_kind.h"

namespace {

constexpr int scale_down = address_sanitizer_build ? 10 : 1;

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }
std::uint32_t bits(binary32 x) { return std::bit_cast<std::uint32_t>(x); }

// Compares both conversions of `list_form` with the oracle on `c_form`
// (the same number in C syntax). Returns false on a mismatch, after saying so.
bool agrees_with_strtod(const std::string& list_form, const std::string& c_form) {
    const double expected64 = std::strtod(c_form.c_str(), nullptr);
    const auto expected32 = static_cast<binary32>(expected64);
    const std::optional<double> got64 = decimal_to_binary64(list_form);
    const std::optional<binary32> got32 = decimal_to_binary32(list_form);
    const bool ok64 = got64 && bits(*got64) == bits(expected64);
    const bool ok32 = std::isinf(expected32) ? !got32 : (got32 && bits(*got32) == bits(expected32));
    if (ok64 && ok32) return true;
    ADD_FAILURE() << "mismatch for \"" << list_form << "\" (C form \"" << c_form << "\"): binary64 "
                  << (got64 ? std::to_string(bits(*got64)) : "none") << " expected " << bits(expected64)
                  << ", binary32 " << (got32 ? std::to_string(bits(*got32)) : "none") << " expected "
                  << bits(expected32);
    return false;
}

// The plain path (evaluation::term_by_term: no one-operation shortcut, the
// exact comparisons for every value) gives the bits of the default path, for
// both targets and for a number scan_decimal read. False on a mismatch,
// after saying so.
bool plain_path_agrees(const std::string& form) {
    const std::optional<double> fast64 = decimal_to_binary64(form);
    const std::optional<double> plain64 = decimal_to_binary64(form, evaluation::term_by_term);
    const std::optional<binary32> fast32 = decimal_to_binary32(form);
    const std::optional<binary32> plain32 = decimal_to_binary32(form, evaluation::term_by_term);
    decimal_number r;
    binary32 scanned_fast = 0.0f, scanned_plain = 0.0f;
    const bool scanned = scan_decimal(form.data(), form.data() + form.size(), r) == form.data() + form.size();
    const bool fast_ok = scanned && decimal_to_binary32(r, scanned_fast);
    const bool plain_ok = scanned && decimal_to_binary32(r, scanned_plain, evaluation::term_by_term);
    const bool same = fast64.has_value() == plain64.has_value() && (!fast64 || bits(*fast64) == bits(*plain64)) &&
                      fast32.has_value() == plain32.has_value() && (!fast32 || bits(*fast32) == bits(*plain32)) &&
                      fast_ok == plain_ok && bits(scanned_fast) == bits(scanned_plain);
    if (!same) ADD_FAILURE() << "the plain path differs for \"" << form << "\"";
    return same;
}

class decimal_generator {
public:
    explicit decimal_generator(std::uint64_t seed) : rng_(seed) {}

    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    // Random significand of 1..40 digits, a point anywhere or nowhere, an
    // exponent across binary32 and binary64 range and beyond.
    void random_number(std::string& list_form, std::string& c_form) {
        std::string mantissa;
        const int digits = uniform(1, 40);
        const int point = uniform(-1, digits);  // digits before the point; -1: no point
        for (int i = 0; i <= digits; ++i) {
            if (i == point) mantissa += '.';
            if (i < digits) mantissa += static_cast<char>('0' + uniform(0, 9));
        }
        int exponent = 0;
        switch (uniform(0, 3)) {
        case 0: exponent = uniform(-60, 50) - (point >= 0 ? 0 : digits); break;
        case 1: exponent = uniform(-360, 330); break;
        case 2: exponent = uniform(-1200, 1200); break;
        default: exponent = uniform(-8, 8); break;
        }
        c_form = sign();
        c_form.append(mantissa);
        list_form = c_form;
        const std::string e = std::to_string(std::abs(exponent));
        const std::string exponent_sign = exponent < 0 ? "-" : (uniform(0, 1) ? "+" : "");
        c_form.append("e").append(exponent < 0 ? "-" : "").append(e);
        if (exponent != 0 && uniform(0, 4) == 0) {
            list_form.append(exponent < 0 ? "-" : "+").append(e);  // sign without a letter
        } else if (exponent != 0 || uniform(0, 1)) {
            list_form.append(letter()).append(exponent_sign).append(e);
        }
    }

    // At, just below or just above a halfway point between neighbouring
    // binary32 numbers, or between binary64 numbers next to such a point.
    void near_halfway(bool binary64_neighbours, std::string& list_form, std::string& c_form) {
        const std::uint32_t fbits = std::uniform_int_distribution<std::uint32_t>(0, 0x7F7FFFFF)(rng_);
        const double lo = std::bit_cast<binary32>(fbits);
        const double hi = std::bit_cast<binary32>(fbits + 1);
        long double point = (static_cast<long double>(lo) + hi) / 2;  // exact
        if (binary64_neighbours) {
            double d = static_cast<double>(point);
            for (int k = uniform(-2, 2); k != 0; k += k < 0 ? 1 : -1) {
                d = std::nextafter(d, k < 0 ? 0.0 : 1e300);
            }
            point = (static_cast<long double>(d) + std::nextafter(d, 1e300)) / 2;  // exact
        }
        char text[400];
        std::snprintf(text, sizeof text, "%.200Le", point);  // exact for these magnitudes
        std::string exact = text;
        const std::size_t e_at = exact.find('e');
        std::string mantissa = exact.substr(0, e_at);
        const std::string exponent = exact.substr(e_at + 1);
        while (mantissa.back() == '0') mantissa.pop_back();
        if (mantissa.back() == '.') mantissa.pop_back();
        switch (uniform(0, 3)) {
        case 0: break;  // exactly halfway
        case 1: mantissa.append(static_cast<std::size_t>(uniform(0, 30)), '0').append("1"); break;
        case 2: truncate(mantissa, false); break;  // just below
        default: truncate(mantissa, true); break;  // just above
        }
        c_form = mantissa;
        c_form.append("e").append(exponent);
        list_form = mantissa;
        list_form.append(uniform(0, 3) == 0 ? "" : letter()).append(exponent);
    }

private:
    std::string sign() {
        const int s = uniform(0, 2);
        return s == 0 ? "" : (s == 1 ? "+" : "-");
    }
    std::string letter() {
        static const char* const letters[] = {"e", "E", "d", "D", "q", "Q"};
        return letters[uniform(0, 5)];
    }
    // Cuts the digits to a random length (at least two) and, when `up`,
    // adds one in the last kept place by appending digits that round up.
    void truncate(std::string& mantissa, bool up) {
        const std::size_t keep = static_cast<std::size_t>(uniform(2, 60));
        if (mantissa.size() > keep) mantissa.resize(keep);
        if (mantissa.back() == '.') mantissa.pop_back();
        if (up) mantissa += (mantissa.find('.') == std::string::npos ? ".9999999" : "9999999");
    }

    std::mt19937_64 rng_;
};

std::uint64_t test_seed() {
    // A fixed seed, so that every run checks the same strings and a failure
    // repeats; SUMERR_SEED tries others.
    if (const char* s = std::getenv("SUMERR_SEED")) return std::strtoull(s, nullptr, 10);
    return 20270103;
}

TEST(DecimalToBinary, AgreesWithStrtodOnGeneratedStrings) {
    const std::uint64_t seed = test_seed();
    std::cout << "decimal conversion seed: " << seed << " (set SUMERR_SEED to repeat)\n";
    decimal_generator gen(seed);
    const int per_kind = 400000 / scale_down;
    int mismatches = 0;
    std::string list_form;
    std::string c_form;
    for (int i = 0; i < per_kind && mismatches < 10; ++i) {
        gen.random_number(list_form, c_form);
        mismatches += agrees_with_strtod(list_form, c_form) ? 0 : 1;
    }
    for (int i = 0; i < per_kind / 2 * 3 && mismatches < 10; ++i) {
        gen.near_halfway(i % 2 == 1, list_form, c_form);
        mismatches += agrees_with_strtod(list_form, c_form) ? 0 : 1;
    }
    EXPECT_EQ(mismatches, 0) << "seed " << seed;
}

// The edges of the quick ways through the conversion: significands of 1 to
// 21 digits (the scan takes digits eight at a time while they fit in 19;
// the one-operation path needs at most 19 digits below 2^53), with leading
// zeros and the point anywhere, and powers of ten at and just past the
// exact ones (10^22 and 10^-22, and further up while the significand can
// take the surplus). Plus halfway points of binary64 and binary32 written
// with few digits. Each also on the plain path, which must give the same bits.
TEST(DecimalToBinary, AgreesWithStrtodAtTheQuickPathEdges) {
    const std::uint64_t seed = test_seed();
    std::cout << "quick path seed: " << seed << " (set SUMERR_SEED to repeat)\n";
    decimal_generator gen(seed);
    int mismatches = 0;
    for (int digits = 1; digits <= 21 && mismatches < 10; ++digits) {
        for (int w_exponent : {-24, -23, -22, -21, -1, 0, 1, 21, 22, 23, 24, 30, 37, 38}) {
            for (int round = 0; round < 20; ++round) {
                std::string significand(static_cast<std::size_t>(gen.uniform(0, 3)), '0');
                significand += static_cast<char>('1' + gen.uniform(0, 8));
                for (int i = 1; i < digits; ++i) significand += static_cast<char>('0' + gen.uniform(0, 9));
                // A point after `point` characters moves the exponent by the rest.
                const auto point = static_cast<std::size_t>(gen.uniform(0, static_cast<int>(significand.size())));
                const int after_point = static_cast<int>(significand.size() - point);
                std::string with_point = significand.substr(0, point);
                with_point.append(".").append(significand, point).append("e").append(std::to_string(w_exponent + after_point));
                std::string negative = "-";
                negative.append(significand).append("e").append(std::to_string(w_exponent));
                for (const std::string& form : {with_point, negative}) {
                    mismatches += agrees_with_strtod(form, form) && plain_path_agrees(form) ? 0 : 1;
                }
            }
        }
    }
    const char* const halfway[] = {
        "9007199254740993",       "9007199254740995",  "9007199254740993e22", "900719925474099.3e-21",
        "18014398509481985",      "16777217",          "16777219",            "16777219e-22",
        "33554433e10",            "8388608.5",         "8388609.5",           "0.500000029802322387695312500",
        "4611686018427387905e-5", "9999999999999999999e22", "99999999999999999999e-22",
    };
    for (const char* text : halfway) mismatches += agrees_with_strtod(text, text) && plain_path_agrees(text) ? 0 : 1;
    EXPECT_EQ(mismatches, 0) << "seed " << seed;
}

// Halfway points of binary64 at the ends of its range, written out in full
// (hundreds of digits), and the exact bounds of the binary32 range.
TEST(DecimalToBinary, ExactDigitsAtTheRangeEnds) {
    const double values[] = {DBL_MAX, std::nextafter(DBL_MAX, 0.0), DBL_MIN, std::nextafter(DBL_MIN, 0.0),
                             DBL_TRUE_MIN, 2 * DBL_TRUE_MIN, 1e-310, 1e300, 0x1p-1022 * 3};
    char text[1200];
    for (double v : values) {
        // Half a unit above (at DBL_MAX: 2^1024 - 2^970) and below v.
        const long double half_up = (static_cast<long double>(v) - std::nextafter(v, 0.0)) / 2;
        const long double above = v == DBL_MAX ? v + half_up
                                               : (static_cast<long double>(v) + std::nextafter(v, INFINITY)) / 2;
        const long double below = (static_cast<long double>(v) + std::nextafter(v, 0.0)) / 2;
        for (long double x : {static_cast<long double>(v), above, below}) {
            std::snprintf(text, sizeof text, "%.1100Le", x);
            EXPECT_TRUE(agrees_with_strtod(text, text));
            const std::string c = text;
            std::string nudged = c;
            nudged.insert(c.find('e'), "0000001");
            EXPECT_TRUE(agrees_with_strtod(nudged, nudged));
        }
    }
}

TEST(DecimalToBinary, Binary32RangeBounds) {
    const binary32 largest = std::numeric_limits<binary32>::max();
    const binary32 smallest = std::numeric_limits<binary32>::denorm_min();
    // 2^128 - 2^103 and the binary64 numbers around it.
    EXPECT_FALSE(decimal_to_binary32("340282356779733661637539395458142568448"));
    EXPECT_FALSE(decimal_to_binary32("3.4028235677973366e38"));
    EXPECT_FALSE(decimal_to_binary32("340282356779733661637539395458142568447"));  // same binary64
    EXPECT_EQ(decimal_to_binary32("3.4028235677973362e38"), largest);
    EXPECT_EQ(decimal_to_binary32("-3.4028235677973362e38"), -largest);
    EXPECT_FALSE(decimal_to_binary32("-3.4028235677973366e38"));
    // 2^-150 and the binary64 number above it.
    const double two_m150 = 0x1p-150;
    char text[300];
    std::snprintf(text, sizeof text, "%.200e", two_m150);
    EXPECT_EQ(bits(*decimal_to_binary32(text)), 0u);
    EXPECT_EQ(bits(*decimal_to_binary32(std::string("-") + text)), 0x80000000u);
    std::snprintf(text, sizeof text, "%.200e", std::nextafter(two_m150, 1.0));
    EXPECT_EQ(decimal_to_binary32(text), smallest);
    EXPECT_EQ(bits(*decimal_to_binary32("7.006492321624085e-46")), 0u);
    // Rounds to 2^-150 in binary64 first, so to zero, although above it.
    EXPECT_EQ(bits(*decimal_to_binary32("7.006492321624086e-46")), 0u);
    EXPECT_EQ(decimal_to_binary32("7.0064923216240862e-46"), smallest);
}

TEST(DecimalToBinary, SyntaxAndWords) {
    struct syntax_case {
        const char* chars;
        bool valid;
    };
    const syntax_case cases[] = {
        {"1.5+3", true}, {"2.5-1", true}, {"1.5E", true},  {"1.5e+", false}, {"1e5.3", false},
        {"1+2+3", false}, {"1..5", false}, {"", false},    {"+", false},     {".", false},
        {"inf", true},   {"-INFINITY", true}, {"infin", false}, {"nan", true}, {"nan()", false},
        {"1.5x", false}, {"1.5d-3", true},  {"00.000", true}, {"1e99999999999999999999", true},
    };
    for (const syntax_case& c : cases) {
        SCOPED_TRACE(c.chars);
        EXPECT_EQ(decimal_to_binary64(c.chars).has_value(), c.valid);
    }
    EXPECT_EQ(decimal_to_binary64("1e99999999999999999999"), INFINITY);
    EXPECT_EQ(bits(*decimal_to_binary64("-0e-99999999999")), bits(-0.0));
}

TEST(IntegerConversion, DecimalAndRealForms) {
    EXPECT_EQ(decimal_to_int32("-2147483648"), INT32_MIN);
    EXPECT_EQ(decimal_to_int32("+000000000000002147483647"), INT32_MAX);
    EXPECT_FALSE(decimal_to_int32("2147483648"));
    EXPECT_FALSE(decimal_to_int32("-"));
    EXPECT_FALSE(decimal_to_int32("5-3"));
    EXPECT_EQ(real_to_int32("-5.7"), -5);
    EXPECT_EQ(real_to_int32("1e3"), 1000);
    EXPECT_EQ(real_to_int32("-0.9"), 0);
    EXPECT_FALSE(real_to_int32("3e9"));
    EXPECT_FALSE(real_to_int32("2147483647.99999999999"));  // binary64 rounds it to 2^31
    EXPECT_FALSE(real_to_int32("inf"));
    EXPECT_FALSE(real_to_int32("nan"));
}

}  // namespace
