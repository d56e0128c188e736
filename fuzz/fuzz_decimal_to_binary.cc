// Checks the conversion of decimal values against the C library. The bytes
// make a number: the first chooses its sign, the exponent's form (a letter
// E, D or Q in either case, a sign without a letter, or none) and the
// exponent's sign; the rest are mantissa characters (digits, at most one
// point; any other byte stands for a digit) up to an e or E, then exponent
// digits. The value must be strtod's binary64 number, and its binary32 value
// that number rounded once more (no value from 2^128 - 2^103 on); a number
// read by scan_decimal must convert as its characters do; and the plain path
// (evaluation::term_by_term: the exact comparisons for every value) must give
// the fast path's bits. The bytes also go in as they are, for crashes and
// sanitizer reports only. A difference is printed with the characters that
// gave it.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "recio/convert/decimal_to_binary.h"

namespace {

// The binary64 midpoint between the largest finite binary32 number and
// 2^128: from there on the value has no binary32 form.
constexpr double binary32_overflow = 0x1.ffffffp127;

struct written_number {
    std::string ours;    // in the program's syntax
    std::string strtod;  // the same number in the C library's syntax
};

// Empty strings when the bytes hold no mantissa digit.
written_number number_from(const std::uint8_t* data, std::size_t size) {
    const std::uint8_t flags = data[0];
    const char* const signs[] = {"", "+", "-", ""};
    const std::string sign = signs[flags & 3];
    const int form = (flags >> 2) & 7;  // 0-5: a letter; 6: a sign alone; 7: no exponent
    const std::string exponent_sign = signs[(flags >> 5) & 3];

    std::string mantissa, exponent;
    bool point = false, in_exponent = false, digit = false;
    for (std::size_t i = 1; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (!in_exponent && (c == 'e' || c == 'E')) {
            in_exponent = true;
        } else if (in_exponent) {
            exponent += c >= '0' && c <= '9' ? c : static_cast<char>('0' + data[i] % 10);
        } else if (c == '.' && !point) {
            point = true;
            mantissa += '.';
        } else {
            mantissa += c >= '0' && c <= '9' ? c : static_cast<char>('0' + data[i] % 10);
            digit = true;
        }
    }
    if (!digit) return {};
    written_number w{sign + mantissa, sign + mantissa};
    if (form == 7) return w;
    if (form == 6) {
        // A sign without a letter: only with a sign and digits after it.
        if (exponent_sign.empty() || exponent.empty()) return w;
        w.ours += exponent_sign + exponent;
    } else {
        // A letter alone ends the value with exponent 0; with a sign it needs digits.
        if (exponent.empty() && !exponent_sign.empty()) return w;
        w.ours += "eEdDqQ"[form] + exponent_sign + exponent;
    }
    if (!exponent.empty()) w.strtod += "e" + exponent_sign + exponent;
    return w;
}

std::uint64_t bits_of(double v) {
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

std::uint32_t bits_of(float v) {
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

[[noreturn]] void finding(const written_number& w, const char* what) {
    std::fprintf(stderr, "\"%s\" (strtod \"%s\"): %s\n", w.ours.c_str(), w.strtod.c_str(), what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view raw(reinterpret_cast<const char*>(data), size);
    (void)decimal_to_binary64(raw);
    (void)decimal_to_binary32(raw);
    if (size == 0) return 0;

    const written_number w = number_from(data, size);
    if (w.ours.empty()) return 0;
    const double expected = std::strtod(w.strtod.c_str(), nullptr);

    const std::optional<double> wide = decimal_to_binary64(w.ours);
    if (!wide) finding(w, "no binary64 value");
    if (bits_of(*wide) != bits_of(expected)) finding(w, "binary64 value differs from strtod");

    const std::optional<binary32> narrow = decimal_to_binary32(w.ours);
    if (std::fabs(expected) >= binary32_overflow) {
        if (narrow) finding(w, "a binary32 value where it overflows");
    } else if (!narrow || bits_of(*narrow) != bits_of(static_cast<float>(expected))) {
        finding(w, "binary32 value differs from strtod rounded to binary32");
    }

    const std::optional<double> plain_wide = decimal_to_binary64(w.ours, evaluation::term_by_term);
    if (!plain_wide || bits_of(*plain_wide) != bits_of(*wide)) finding(w, "the plain path's binary64 value differs");
    const std::optional<binary32> plain_narrow = decimal_to_binary32(w.ours, evaluation::term_by_term);
    if (plain_narrow.has_value() != narrow.has_value() || (narrow && bits_of(*plain_narrow) != bits_of(*narrow)))
        finding(w, "the plain path's binary32 value differs");

    decimal_number r;
    const char* const begin = w.ours.data();
    const char* const end = begin + w.ours.size();
    if (scan_decimal(begin, end, r) != end) finding(w, "scan_decimal stops early");
    binary32 scanned = 0.0f;
    const bool converted = decimal_to_binary32(r, scanned);
    if (converted != narrow.has_value() || (converted && bits_of(scanned) != bits_of(*narrow))) {
        finding(w, "scan_decimal's number converts otherwise");
    }
    binary32 scanned_plain = 0.0f;
    if (decimal_to_binary32(r, scanned_plain, evaluation::term_by_term) != converted ||
        bits_of(scanned_plain) != bits_of(scanned))
        finding(w, "scan_decimal's number converts otherwise on the plain path");
    return 0;
}
