// The comparison as CSV (RFC 4180: a header row, then one record per row,
// every record ended by CR LF). No field needs quotes: every one is a number,
// an empty field, or one of the words of the series column.
#pragma once

#include <string>

#include "compare/rows/comparison.h"

// The header row's field names, in order, without the line end. Stable:
// scripts and the plot pick the columns by these names. The methods summed
// only when asked for have their columns where `shown` names them, after
// every other column but the format, which stays last. `probabilistic`:
// with the columns of the probabilistic bounds (a comparison with a
// confidence), before the format. `mode`: with the columns of a rounding
// mode other than to nearest (comparison_csv).
std::string csv_header(const method_set& shown = default_methods(), bool probabilistic = false,
                       rounding_mode mode = rounding_mode::nearest_even);

// The header and one record per row: for a series the decade k, for a data
// list an empty decade field; the last field names the format. With a
// confidence (comparison::confidence), before it: `confidence`, then
// <key>_probabilistic_bound_ulps for each method that has such a bound (the
// ordinary, pairwise and wider sums), rounded upward, "inf" where none. The exact
// sum with every digit of its decimal expansion (sumerr's sum, an infinity
// or NaN, for a list that has one), a series' partial sum to 25 digits, and
// every other number in the shortest text that reads back to its binary64
// value: the values of every format (each a binary64 value, so read back
// exactly), the errors in ulps, the relative errors, the condition number,
// sum |x| and the bounds. "inf", "-inf" and "nan" for infinities and NaNs,
// and "inf" for a bound the analysis does not give.
// A series' row past the counts where its exact sum is formed (binary64's
// beyond 10^9) has an empty exact field: its _ulps and _relative fields are
// then against partial_sum, the series' own value (the terms' rounding lies
// within 2u/(1 - u) H_n of it), and the fields that need the exact sum (the
// condition number, sum |x|, the bounds, the terms' rounding) are empty; in
// any row a method not computed there (binary32's and binary64's past 10^9)
// leaves its own fields empty.
// In a rounding mode other than to nearest, before `format` (after the
// probabilistic bounds' columns): `rounding`, the mode's name as --rounding
// takes it, and in a stochastic mode `seed`, `trial` and `random_bits` ("all"
// or the count R) that its draws were keyed by: a CSV says how to make its
// numbers again.
// With --until-it-stops, after the rows, one record whose decade field is
// "stop": terms and ordinary_last_change the term after which the ordinary
// sum no longer changes, ordinary_value its value; both empty where it never
// stops; every other field but series and format empty. `stop_record` false
// leaves it out (the plot's data).
std::string comparison_csv(const comparison& c, bool stop_record = true);
