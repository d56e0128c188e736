// Compensated summation of a term array built from error-free additions.
#pragma once

#include <cstdint>

#include "base/arithmetic.h"
#include "engine/trace_sink.h"

struct compensated_result {
    binary32 sum;         // s + c, the column SUMA_EF
    binary32 correction;  // c, the column Corectie
};

// Sums terms[0..n-1] (the 1-based elements 1..n) as
//   s = term 1, c = +0;  for i = 2..n: (x, y) = two_sum(s, term i); c += y; s = x;
//   result s + c, correction c.
// With a sink, the trace points deliver every step and the close to it; with
// nullptr the sum runs a loop without trace points. Requires n >= 1.
compensated_result compensated_sum(std::int32_t n, const binary32* terms, const trace_sink* trace);

// The same sum untraced, and its running sum s at the end, which is the
// ordinary sum of the terms (ordinary_sum_list, bit for bit): both start from
// term 1 and take every later term as s + term rounded to binary32, with the
// operands in that order (compensated_step forms s + term first, then its
// error), and nothing else changes s. The same operations on the same
// operands give the same bits, so the two are one chain, formed here once.
compensated_result compensated_and_ordinary_sum(std::int32_t n, const binary32* terms, binary32& ordinary);
