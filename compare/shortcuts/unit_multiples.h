// Binary64 values as whole multiples of a unit 2^e held in 128-bit integers:
// exact sums of many values below a common granularity, and the way back.
#pragma once

#include <cstdint>

#include "engine/binary64_exact_accumulator.h"

using unit_count = __int128;

// x / 2^e when that is a whole number of magnitude below 2^112; false when
// it is not (x has bits below the unit, is too large, or is no number).
bool units_of(double x, int e, unit_count& count);

// count 2^e rounded to binary64, to nearest with ties to even; the result
// must lie in binary64's normal range (or be 0).
double binary64_of(unit_count count, int e);

// count 2^e added to `sum` exactly: in pieces below 2^50, each a binary64
// number (2^e times each must stay in the normal range).
void add_units(binary64_exact_accumulator& sum, unit_count count, int e);
