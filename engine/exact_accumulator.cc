#include "engine/exact_accumulator.h"

#include <algorithm>

#include "engine/wide_integer.h"

// WHY THE ACCUMULATOR IS EXACT
//
// A binary32 encoding with sign s, biased exponent E (0..254) and fraction f
// (23 bits) is, when finite, (-1)^s * m * 2^(max(E, 1) - 150) with the integer
// m = f + 2^23 for E >= 1 and m = f for E = 0 (subnormals and zeros share the
// unit of E = 1). So every finite term is an integer count of 2^-149, and its
// count is (-1)^s * m * 2^(max(E, 1) - 1).
//
// Bins. Terms of one E are added as signed integers m in the bin of E: an
// integer addition, exact while no bin overflows. |m| < 2^24, and a chunk
// holds at most 2^32 terms, so every bin stays below 2^56 < 2^63 in magnitude.
//
// Folding. After each chunk every bin b of exponent E adds b * 2^(max(E,1) - 1)
// into a 384-bit two's complement integer: shifts and integer additions, all
// exact. The total's magnitude is at most n * 2^128 / 2^-149 = n * 2^277, below
// 2^339 for n < 2^62, so 384 bits never overflow and the sign bit is right.
//
// Infinities and NaNs (E = 255) are only flagged: such a sum is not a finite
// number, and the caller applies the sequential rule, whose result then depends
// on them alone (binary128 sums of binary32 values cannot overflow).

void exact_accumulator::add(const binary32* terms, std::int64_t n) {
    add_beside(terms, n, [](binary32, std::int64_t) {});
}

void exact_accumulator::fold_bins() {
    for (auto& table : bins_) {
        for (int e = 0; e < layout::max_biased; ++e) {
            if (table[e] != 0) add_shifted(total_, table[e], std::max(e, 1) - 1);
        }
        table.fill(0);
    }
}

exact_fixed_sum exact_accumulator::value() const {
    exact_fixed_sum sum;
    sum.magnitude = total_;
    sum.negative = (total_.back() >> 63) != 0;
    if (sum.negative) negate(sum.magnitude);
    return sum;
}
