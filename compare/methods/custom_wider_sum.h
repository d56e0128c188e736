// The wider sum of a custom format (custom:P,EMIN,EMAX): the terms, numbers
// of the format held in binary64, summed in its wider format, binary32 or
// binary64 as its facts choose (number_format.h), the sum held in binary64,
// every addition rounded once in the mode.
#pragma once

#include "base/arithmetic.h"
#include "base/evaluation.h"
#include "compare/formats/number_format.h"
#include "compare/formats/rounding_mode.h"
#include "compare/methods/exact_operations.h"

// To nearest, in binary64 each addition is the hardware's. In binary32
// (chosen only where every number of the format is a binary32 number, so
// that both operands are), the binary64 sum rounded to binary32 is
// binary32's own addition: 53 >= 2 * 24 + 2 bits (format_arithmetic.h), the
// exact sum a whole multiple of 2^-149 and so exact in binary64 wherever it
// lies in binary32's subnormal range, and binary64 never overflows on the
// way (the conversion gives binary32's infinity at its threshold). In every
// other mode the exact sum of the two binary64 numbers rounded once to the
// wider format (exact_operations.h), whichever it is.
template <rounding_mode Mode = hardware_mode>
class custom_wider_sum {
public:
    explicit custom_wider_sum(evaluation = evaluation::shortcuts)
        : binary32_(custom_format_traits().wider.precision == binary32_facts.precision) {}

    void start(double x) { d = x; }
    template <class Draws>
    void add(double x, Draws& draws) {
        if constexpr (Mode == hardware_mode) {
            d = binary32_ ? static_cast<double>(static_cast<binary32>(d + x)) : d + x;
        } else {
            d = rounded_sum<Mode>(d, x, binary32_ ? binary32_facts : binary64_facts, draws);
        }
    }
    double value() const { return d; }
    bool in_binary32() const { return binary32_; }

    double d = 0;

private:
    bool binary32_;
};
