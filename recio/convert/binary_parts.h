// A binary32 or binary128 value taken apart into what the field renderers
// need: its class, its sign and, for a finite nonzero value, its magnitude as
// an exact integer times a power of two. Decoded from the bits, so it needs no
// run-time library for binary128.
#pragma once

#include "base/arithmetic.h"

// |x| = significand * 2^exponent exactly; significand > 0.
struct binary_magnitude {
    unsigned __int128 significand;
    int exponent;
};

enum class value_class { zero, finite, infinite, nan };

struct binary_parts {
    value_class kind;
    bool negative;               // the sign bit, for every class
    binary_magnitude magnitude;  // meaningful only for value_class::finite
};

binary_parts decompose(binary32 x);
binary_parts decompose(binary128 x);
