// One step of the compensated sum, with the marks of where its running sum
// and its correction last changed: written once, for the data lists, the
// series and the companion alike.
#pragma once

#include "base/arithmetic.h"
#include "base/binary_parts.h"
#include "engine/two_sum.h"

// The step of the compensated sum on its two chains, the running sum s and
// the correction c (the sum of the steps' rounding errors):
// (x, y) = two_sum(s, term); c = c + y; s = x, seven binary32 operations in
// this order. Returns y, the step's rounding error.
inline binary32 compensated_step(binary32& s, binary32& c, binary32 term) {
    const two_sum_result r = two_sum(s, term);
    c = c + r.y;
    s = r.x;
    return r.y;
}

// A step changed an accumulator when the value shown changed: what the
// companion prints as "last changed by term". Its bits differ afterwards, so
// +0 -> -0 is a change (a value comparison would say none); but a NaN that
// becomes a NaN is none, whatever its bits: every NaN is shown alike, and
// which of two NaNs an addition passes on is a matter of the order in which
// the compiler hands it its operands (addition commutes), which two compiled
// copies of one step need not share. On the series every comparison agrees:
// s is +0 only before term 1 and never NaN, and c is never -0 (an exact zero
// sum of binary32 values is -0 only when both addends are), so no step there
// goes between two zeros or from a NaN.
template <class V>
inline bool value_changed(V before, V after) {
    return bits_of(before) != bits_of(after) && !(before != before && after != after);
}

// compensated_step for term number i, setting last_s (last_c) to i when it
// changed s (c).
template <class Index>
inline void compensated_step(binary32& s, binary32& c, binary32 term, Index i, Index& last_s, Index& last_c) {
    const binary32 s_before = s, c_before = c;
    compensated_step(s, c, term);
    if (value_changed(s_before, s)) last_s = i;
    if (value_changed(c_before, c)) last_c = i;
}
