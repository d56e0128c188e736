// sumerr-compare --csv checked from the outside: on lists whose terms span
// far more than binary128's 113 bits, the printed `exact` is the exact sum of
// the terms, the reference is that sum correctly rounded to the format
// (binary32 for a data file, binary64 for a --values list in it), and every
// `_ulps`, `_relative` and the condition number follow from the printed
// values. The sums are worked out here in a small integer of this test's
// own, as whole counts of the format's smallest unit (2^-149, 2^-1074), with
// none of the program's code.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/temp_folder.h"
#include "tests/compare/csv_reader.h"
#include "tests/compare/compare_child.h"

namespace {

// A signed whole number: a sign and 32-bit limbs, least significant first.
struct big_int {
    bool negative = false;
    std::vector<std::uint32_t> limbs;

    bool is_zero() const { return limbs.empty(); }
    void trim() {
        while (!limbs.empty() && limbs.back() == 0) limbs.pop_back();
        if (limbs.empty()) negative = false;
    }
    void multiply_add(std::uint32_t factor, std::uint32_t addend) {
        std::uint64_t carry = addend;
        for (std::uint32_t& l : limbs) {
            const std::uint64_t t = std::uint64_t{l} * factor + carry;
            l = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        if (carry != 0) limbs.push_back(static_cast<std::uint32_t>(carry));
        trim();
    }
    int bit_length() const {
        if (limbs.empty()) return 0;
        int top = 32;
        while ((limbs.back() >> (top - 1)) == 0) --top;
        return static_cast<int>(limbs.size() - 1) * 32 + top;
    }
    // The value times 2^scale, to about 60 bits (for comparisons with a
    // tolerance far above that).
    long double scaled(int scale) const {
        long double v = 0;
        for (std::size_t k = limbs.size(); k-- > 0;) v = v * 4294967296.0L + limbs[k];
        v = std::ldexp(v, scale);
        return negative ? -v : v;
    }
};

int compare_magnitudes(const big_int& a, const big_int& b) {
    if (a.limbs.size() != b.limbs.size()) return a.limbs.size() < b.limbs.size() ? -1 : 1;
    for (std::size_t k = a.limbs.size(); k-- > 0;)
        if (a.limbs[k] != b.limbs[k]) return a.limbs[k] < b.limbs[k] ? -1 : 1;
    return 0;
}

bool operator==(const big_int& a, const big_int& b) { return a.negative == b.negative && a.limbs == b.limbs; }

big_int sum(const big_int& a, const big_int& b) {
    big_int out;
    if (a.negative == b.negative) {
        out.negative = a.negative;
        std::uint64_t carry = 0;
        for (std::size_t k = 0; k < std::max(a.limbs.size(), b.limbs.size()); ++k) {
            const std::uint64_t t = carry + (k < a.limbs.size() ? a.limbs[k] : 0) + (k < b.limbs.size() ? b.limbs[k] : 0);
            out.limbs.push_back(static_cast<std::uint32_t>(t));
            carry = t >> 32;
        }
        if (carry != 0) out.limbs.push_back(static_cast<std::uint32_t>(carry));
    } else {
        const bool a_larger = compare_magnitudes(a, b) >= 0;
        const big_int& big = a_larger ? a : b;
        const big_int& small = a_larger ? b : a;
        out.negative = big.negative;
        std::int64_t borrow = 0;
        for (std::size_t k = 0; k < big.limbs.size(); ++k) {
            std::int64_t t = std::int64_t{big.limbs[k]} - (k < small.limbs.size() ? small.limbs[k] : 0) - borrow;
            borrow = t < 0;
            if (t < 0) t += std::int64_t{1} << 32;
            out.limbs.push_back(static_cast<std::uint32_t>(t));
        }
    }
    out.trim();
    return out;
}

big_int negated(big_int a) {
    if (!a.is_zero()) a.negative = !a.negative;
    return a;
}

// What the test needs of a format: its precision, the exponent of its
// smallest unit and of its smallest normal number, how a value is read.
template <class T>
struct format_of;
template <>
struct format_of<float> {
    static constexpr int precision = 24, unit = -149, min_exponent = -126;
    static float read(const std::string& text) { return std::strtof(text.c_str(), nullptr); }
};
template <>
struct format_of<double> {
    static constexpr int precision = 53, unit = -1074, min_exponent = -1022;
    static double read(const std::string& text) { return std::strtod(text.c_str(), nullptr); }
};

// A finite value of the format T as a count of its smallest unit.
template <class T>
big_int units_of(T v) {
    using F = format_of<T>;
    big_int out;
    if (v == 0) return out;
    int e = 0;
    const T m = std::frexp(std::fabs(v), &e);  // |v| = m 2^e, m in [1/2, 1)
    auto significand = static_cast<std::uint64_t>(std::ldexp(m, F::precision));
    int shift = e - F::precision - F::unit;
    if (shift < 0) {
        significand >>= -shift;  // a subnormal: the bits shifted out are 0
        shift = 0;
    }
    out.multiply_add(1, static_cast<std::uint32_t>(significand >> 32));
    out.multiply_add(1u << 31, 0);
    out.multiply_add(2, static_cast<std::uint32_t>(significand));
    for (; shift >= 16; shift -= 16) out.multiply_add(1u << 16, 0);
    for (; shift > 0; --shift) out.multiply_add(2, 0);
    out.negative = v < 0;
    return out;
}

// "[-]digits[.digits]" as the whole number of its digits and the count of
// digits after the point.
bool parse_decimal(const std::string& text, big_int& digits, int& after_point) {
    digits = {};
    after_point = -1;
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) ++i;
    for (; i < text.size(); ++i) {
        if (text[i] == '.' && after_point < 0) {
            after_point = 0;
        } else if (text[i] >= '0' && text[i] <= '9') {
            digits.multiply_add(10, static_cast<std::uint32_t>(text[i] - '0'));
            if (after_point >= 0) ++after_point;
        } else {
            return false;
        }
    }
    if (after_point < 0) after_point = 0;
    digits.negative = negative && !digits.is_zero();
    return true;
}

std::string data_file(const std::vector<float>& terms) {
    std::string out = "Exact reference\n" + std::to_string(terms.size()) + " F\n";
    for (float v : terms) {
        char text[40];
        std::snprintf(text, sizeof text, "%.17g\n", static_cast<double>(v));
        out += text;
    }
    return out;
}

template <class T>
struct list_case {
    std::string name;
    std::vector<T> terms;
};

std::vector<list_case<float>> cases() {
    const float tiny = 0x1p-149f;
    std::vector<list_case<float>> c = {
        {"1e30 1e-30 -1e30", {1.0e30f, 1.0e-30f, -1.0e30f}},
        {"1E20 1E-10 -1E20", {1e20f, 1e-10f, -1e20f}},
        {"a tie at the reference, to even below", {1.0f, 0x1p-24f}},
        {"a tie at the reference, to even above", {1.0f + 0x1p-23f, 0x1p-24f}},
        {"ties along the way", {1.0f, 0x1p-24f, 0x1p-24f, 0x1p-24f}},
        {"subnormals", {tiny, tiny, -3 * tiny, 0x1p-126f, -0x1p-127f, tiny}},
        {"the smallest beside 1", {1.0f, tiny, -1.0f}},
        {"the smallest beside the largest", {3.0e38f, tiny, -3.0e38f, 0x1p-140f}},
        {"negative", {-2.5f, -0x1p-100f}},
    };
    // Wide lists: terms from the whole binary32 range in cancelling pairs,
    // shuffled, with a few terms that stay.
    std::mt19937 rng(181);
    std::uniform_int_distribution<int> exponent(-149, 120);
    std::uniform_int_distribution<std::uint32_t> bits(0, (1u << 24) - 1);
    for (int round = 0; round < 6; ++round) {
        std::vector<float> terms;
        for (int k = 0; k < 40; ++k) {
            const float v = std::ldexp(static_cast<float>(bits(rng) | (1u << 23)), exponent(rng) - 23);
            if (!std::isfinite(v) || v == 0) continue;
            terms.push_back(v);
            if (k % 4 != 0) terms.push_back(-v);
        }
        std::shuffle(terms.begin(), terms.end(), rng);
        c.push_back({"wide list " + std::to_string(round), terms});
    }
    return c;
}

std::size_t column(const std::vector<std::string>& header, const std::string& name) {
    const auto at = std::find(header.begin(), header.end(), name);
    EXPECT_NE(at, header.end()) << name;
    return static_cast<std::size_t>(at - header.begin());
}

// A printed number and the one computed here: within the printed digits.
void expect_printed(const std::string& printed, double expected, double relative, double absolute,
                    const std::string& what) {
    const double got = std::strtod(printed.c_str(), nullptr);
    if (std::isinf(expected) && got == expected) return;  // beyond binary64, printed "inf"
    EXPECT_LE(std::fabs(got - expected), std::max(absolute, relative * std::fabs(expected)))
        << what << ": printed " << printed << ", computed " << expected;
}

// The CSV of a one-list run: the exact sum, the reference and every figure
// as computed here.
template <class T>
void check_csv(const std::vector<T>& terms, const std::string& csv) {
    using F = format_of<T>;
    const auto records = read_csv(csv);
    ASSERT_EQ(records.size(), 2u);
    const std::vector<std::string>& header = records[0];
    const std::vector<std::string>& row = records[1];
    ASSERT_EQ(row.size(), header.size());

    big_int exact;
    double magnitudes = 0;
    for (T v : terms) {
        exact = sum(exact, units_of(v));
        magnitudes += std::fabs(static_cast<double>(v));
    }

    // The printed digits are the exact sum: digits / 10^k = S 2^unit, that
    // is digits 2^-unit = S 10^k.
    big_int digits;
    int after_point = 0;
    ASSERT_TRUE(parse_decimal(row[column(header, "exact")], digits, after_point)) << row[column(header, "exact")];
    big_int left = digits, right = exact;
    for (int k = 0; k < -F::unit; ++k) left.multiply_add(2, 0);
    for (int k = 0; k < after_point; ++k) right.multiply_add(10, 0);
    EXPECT_TRUE(left == right) << row[column(header, "exact")];
    // ... with no digit more than it needs.
    EXPECT_NE(row[column(header, "exact")].back(), '.');
    if (after_point > 0) {
        EXPECT_NE(row[column(header, "exact")].back(), '0');
    }

    // The reference: no number of the format nearer the exact sum, and at a
    // tie the one with an even last bit; an infinity only from the largest
    // finite number and half its ulp on.
    const T reference = F::read(row[column(header, "rounded_exact_value")]);
    if (!std::isfinite(reference)) {
        const T max = std::numeric_limits<T>::max();
        const big_int threshold = sum(units_of(max), units_of(max - std::nextafter(max, T(0))));  // 2 max - its neighbour
        const big_int half_beyond = sum(threshold, units_of(max));
        big_int twice = sum(exact, exact);
        twice.negative = false;
        EXPECT_GE(compare_magnitudes(twice, half_beyond), 0) << "an infinity below the overflow threshold";
        EXPECT_EQ(reference < 0, exact.negative);
    } else {
        const big_int off = sum(units_of(reference), negated(exact));
        for (const T neighbour : {std::nextafter(reference, -INFINITY), std::nextafter(reference, INFINITY)}) {
            if (!std::isfinite(neighbour)) continue;
            const big_int neighbour_off = sum(units_of(neighbour), negated(exact));
            const int order = compare_magnitudes(off, neighbour_off);
            EXPECT_LE(order, 0) << "a nearer number: " << neighbour;
            if (order == 0) {
                std::uint64_t b = 0;
                std::memcpy(&b, &reference, sizeof reference);
                EXPECT_EQ(b & 1, 0u) << "a tie not rounded to even";
            }
        }
    }

    // Every error from the printed value and the exact sum: ulps of 2^e,
    // e = max(exponent of the leading bit - (p - 1), e_min - (p - 1)).
    const int ulp_exponent =
        std::max(exact.bit_length() - 1 + F::unit - (F::precision - 1), F::min_exponent - (F::precision - 1));
    const long double exact_value = exact.scaled(F::unit);
    for (const char* key : {"ordinary", "compensated", "kahan", "neumaier", "pairwise", "sumk3", "binary64",
                            "rounded_exact"}) {
        SCOPED_TRACE(key);
        const T value = F::read(row[column(header, std::string(key) + "_value")]);
        if (!std::isfinite(value)) continue;  // an overflow, flagged in its own column
        const big_int error = sum(units_of(value), negated(exact));
        const auto ulps = static_cast<double>(error.scaled(F::unit - ulp_exponent));
        // The CSV gives the binary64 error whole (the table rounds it to one decimal).
        expect_printed(row[column(header, std::string(key) + "_ulps")], ulps, 0.051, 0.051, "ulps");
        if (!exact.is_zero()) {
            expect_printed(row[column(header, std::string(key) + "_relative")],
                           static_cast<double>(error.scaled(F::unit) / std::fabs(exact_value)), 1e-8, 0, "relative error");
        }
    }
    if (!std::isfinite(magnitudes)) return;
    expect_printed(row[column(header, "sum_of_magnitudes")], magnitudes, 1e-15, 0, "sum of magnitudes");
    if (!exact.is_zero()) {
        const double printed_magnitudes = std::strtod(row[column(header, "sum_of_magnitudes")].c_str(), nullptr);
        expect_printed(row[column(header, "condition_number")],
                       static_cast<double>(printed_magnitudes / std::fabs(exact_value)), 1e-8, 0, "condition number");
    }
}

TEST(CompareExactReference, CsvFollowsFromTheExactSum) {
    for (const list_case<float>& c : cases()) {
        SCOPED_TRACE(c.name);
        temp_folder dir;
        dir.write("list.dat", data_file(c.terms));
        const child_result r = run_compare(dir, {"list.dat", "--csv", "out.csv"});
        ASSERT_EQ(r.exit_status, 0) << r.err;
        check_csv(c.terms, dir.read("out.csv"));
    }
}

// binary64 lists over the whole binary64 range, from the smallest subnormal
// to the largest number and beyond (an overflowing sum).
TEST(CompareExactReference, Binary64ListsOverTheWholeRange) {
    const double max = std::numeric_limits<double>::max();
    const double tiny = std::numeric_limits<double>::denorm_min();
    std::vector<list_case<double>> c = {
        {"1e300 1e-300 -1e300", {1e300, 1e-300, -1e300}},
        {"1e200 1e-200 1e-300 -1e200", {1e200, 1e-200, 1e-300, -1e200}},
        {"the smallest beside the largest", {max, tiny, -max, 0x1p-1060}},
        {"a tie at the reference, to even below", {1.0, 0x1p-53}},
        {"a tie at the reference, to even above", {1.0 + 0x1p-52, 0x1p-53}},
        {"subnormals", {tiny, tiny, -3 * tiny, 0x1p-1022, -0x1p-1023, tiny}},
        {"the largest twice: beyond binary64", {max, max}},
        {"the largest and half its ulp: a tie, to even, is the infinity", {max, 0x1p970}},
        {"negative", {-2.5, -0x1p-1000}},
    };
    std::mt19937 rng(1074);
    std::uniform_int_distribution<int> exponent(-1074, 1000);
    std::uniform_int_distribution<std::uint64_t> bits(0, (std::uint64_t{1} << 53) - 1);
    for (int round = 0; round < 4; ++round) {
        std::vector<double> terms;
        for (int k = 0; k < 30; ++k) {
            const double v = std::ldexp(static_cast<double>(bits(rng) | (std::uint64_t{1} << 52)), exponent(rng) - 52);
            if (!std::isfinite(v) || v == 0) continue;
            terms.push_back(v);
            if (k % 4 != 0) terms.push_back(-v);
        }
        std::shuffle(terms.begin(), terms.end(), rng);
        c.push_back({"wide list " + std::to_string(round), terms});
    }
    for (const list_case<double>& l : c) {
        SCOPED_TRACE(l.name);
        temp_folder dir;
        std::string text;
        for (const double v : l.terms) {
            char field[40];
            std::snprintf(field, sizeof field, "%.17g\n", v);
            text += field;
        }
        dir.write("values.txt", text);
        const child_result r = run_compare(dir, {"--format", "binary64", "--values", "values.txt", "--csv", "out.csv"});
        ASSERT_EQ(r.exit_status, 0) << r.err;
        check_csv(l.terms, dir.read("out.csv"));
    }
}

}  // namespace
