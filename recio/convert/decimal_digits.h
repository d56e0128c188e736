// Exact decimal digits of a binary value: its decimal exponent, and the value
// rounded once, from its exact binary value, at a decimal position, to
// nearest with ties to the even digit. Exact for the whole binary32 and
// binary128 ranges, subnormals included; nothing here knows about fields.
#pragma once

#include <string>

// A finite nonzero binary value: |x| = significand * 2^exponent exactly,
// significand > 0. Wide enough for every binary32 and binary128 value.
struct binary_magnitude {
    unsigned __int128 significand;
    int exponent;
};

// The decimal exponent u of v: the integer with 10^(u-1) <= v < 10^u.
int decimal_exponent(const binary_magnitude& v);

// v / 10^position rounded to an integer, as its decimal digits without
// leading zeros ("0" when it rounds to zero). position 0 rounds to an
// integer, -3 to three digits after the point, 2 to a multiple of 100.
std::string round_at_decimal_position(const binary_magnitude& v, int position);

// v rounded to `count` significant digits (count >= 1).
struct significant_digits {
    std::string digits;  // exactly `count` digits, the first nonzero
    int exponent;        // the decimal exponent of the rounded value
};

// `exponent` is decimal_exponent(v); a rounding that carries into a new
// leading digit gives "10...0" with exponent + 1.
significant_digits round_to_significant(const binary_magnitude& v, int exponent, int count);
