// A format chosen on the command line, custom:P,EMIN,EMAX: P bits of
// precision, the normal exponents EMIN to EMAX, IEEE 754's conventions
// (subnormals below 2^EMIN, infinities). Its facts cannot be a constant of
// the program like the other formats': they are set once, before any row is
// made (set_custom_format), and only read after; traits_of(custom) gives
// them (number_format.h).
//
// THE LIMITS, AND WHY
//
// Its values are held in binary64 and each operation is binary64's, rounded
// once to the format (compare/methods/format_arithmetic.h has the proof),
// which is its correctly rounded operation when:
//  * 2 <= P <= 25: binary64's 53 bits are at least 2P + 2, the condition
//    under which a rounding to nearest in binary64 and then to P bits is
//    one rounding to P bits (and P >= 2: a significand of one bit has no
//    even neighbour for a tie);
//  * EMIN >= P - 1022: half the format's smallest subnormal number,
//    2^(EMIN - P), is a normal binary64 number, so every exact sum of two of
//    its numbers (a whole multiple of its subnormal spacing) that lies in its
//    subnormal range is a binary64 number, and every quotient and every
//    halfway point between two of its numbers keeps binary64's 53 bits;
//  * EMAX <= 1022: a sum of two of its numbers lies below
//    2^(EMAX + 2) <= 2^1024 - 2^970, so binary64 never overflows before the
//    format's own overflow threshold 2^(EMAX + 1) is seen;
//  * EMIN <= 0 <= EMAX: 1 is a normal number (the series' first term).
#pragma once

#include <string>
#include <string_view>

#include "compare/formats/number_format.h"

inline constexpr int custom_precision_min = 2;
inline constexpr int custom_precision_max = 25;
inline constexpr int custom_max_exponent_max = 1022;
// EMIN's least value for precision p.
constexpr int custom_min_exponent_least(int precision) { return precision - 1022; }

// "custom:P,EMIN,EMAX" into its facts (the name written back as
// "custom:P,EMIN,EMAX", without leading zeros or plus signs); "" or the
// usage error, which names the option that gave it. Whole decimal numbers,
// EMIN with its minus sign.
struct custom_format_parse {
    format_facts facts{};
    std::string error;  // empty: the facts are good
};
custom_format_parse parse_custom_format(std::string_view text, std::string_view option = "--format");

// Whether the text begins as a custom format does ("custom:").
bool names_custom_format(std::string_view text);

// Sets the custom format's facts (parsed above): before any row is made.
void set_custom_format(const format_facts& facts);
