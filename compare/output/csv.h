// The comparison as CSV (RFC 4180: a header row, then one record per row,
// every record ended by CR LF). No field needs quotes: every one is a number,
// an empty field, or one of the words of the series column.
#pragma once

#include <string>

#include "compare/rows/comparison.h"

// The header row's field names, in order, without the line end. Stable:
// scripts and the plot pick the columns by these names.
std::string csv_header();

// The header and one record per row: for a series the decade k, for a data
// list an empty decade field. Binary32 numbers with %.9g, the exact sum with
// 17 significant digits, errors in ulps to one decimal, relative errors and
// the condition number with 9 significant digits; "inf", "-inf" and "nan"
// for infinities and NaNs, and "inf" for a bound the analysis does not give.
std::string comparison_csv(const comparison& c);
