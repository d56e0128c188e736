// Conversion of the characters of a real value to binary64 and binary32,
// straight from the record: no copy, no allocation.
//
// Syntax: an optional sign; a mantissa of digits with at most one point;
// optionally an exponent, either a letter E, D or Q (either case) followed by
// an optional sign and digits, or a sign followed by digits with no letter
// (1.5+3 is 1500); a letter that ends the value is exponent 0 (1.5E is 1.5).
// Instead of a number: INF, INFINITY or NAN in any case, after an optional sign.
// Anything else, or anything left over, is no value (std::nullopt).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/arithmetic.h"
#include "base/evaluation.h"

// A number in the syntax above (not a word), as scan_decimal read it: its
// magnitude is w * 10^w_exponent(), exactly unless `truncated`; the whole
// digit string lies in [mantissa_begin, mantissa_end).
struct decimal_number {
    bool negative = false;
    bool explicit_plus = false;
    std::uint64_t w = 0;           // the first (up to 19) significant digits
    int w_digits = 0;
    bool truncated = false;        // a nonzero digit follows those in w
    std::int64_t significant = 0;  // significant digits in the whole mantissa
    std::int64_t scale = 0;        // decimal exponent of the mantissa's last digit
    const char* mantissa_begin = nullptr;
    const char* mantissa_end = nullptr;

    std::int64_t w_exponent() const { return scale + (significant - w_digits); }
};

// Reads a number in the syntax above from p, in one pass: returns the first
// character after it (the caller decides whether that may follow a number),
// or nullptr when no such number starts at p: no digit in the mantissa, or
// an exponent sign without a digit after it.
const char* scan_decimal(const char* p, const char* end, decimal_number& r);

// The value rounded once to the nearest binary64, ties to even. Beyond the
// binary64 range it is an infinity of the value's sign; INF words give an
// infinity; NAN gives the quiet NaN, sign bit set unless written with "+".
// With shortcuts, a value whose digits and power of ten are exact in binary64
// takes one binary64 operation (decimal_to_binary.cc); term_by_term, every
// value takes the exact comparisons: the same bits.
std::optional<double> decimal_to_binary64(std::string_view chars, evaluation how = evaluation::shortcuts);

// The binary64 value above rounded to the nearest binary32, ties to even.
// No value (overflow) when the binary64 magnitude is at least 2^128 - 2^103;
// a magnitude of at most 2^-150 gives a zero of the value's sign.
std::optional<binary32> decimal_to_binary32(std::string_view chars, evaluation how = evaluation::shortcuts);

// The same for a number already read by scan_decimal: false on overflow.
// (A flag and an out-parameter rather than an optional: the optional comes
// back through memory, and reading it there stalls the hot loop.) Without
// `how`, with shortcuts: the readers' hot loops take this one.
bool decimal_to_binary32(const decimal_number& r, binary32& out);
bool decimal_to_binary32(const decimal_number& r, binary32& out, evaluation how);
