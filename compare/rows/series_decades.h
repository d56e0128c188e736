// A series' rows to 15 decades, and where its ordinary sum stops.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/evaluation.h"
#include "compare/rows/comparison.h"
#include "compare/rows/format_comparison.h"

// The most decades a series' rows reach (--decades), and the most every
// method is summed to in binary32 and binary64.
inline constexpr std::int32_t series_decades_max = 15;
inline constexpr std::int32_t every_method_decades = 9;

// Rows 1 .. decades of the series in `format`: up to 10^9 terms the rows of
// compare_series (binary32) and compare_series_in, the same rows whichever
// way they are asked for; beyond, the formats of at most 11 bits every
// method by their runs, the others the ordinary sum (ordinary_series) and
// the series' value (binary32's exact sum by its runs), every other method
// not computed (the row notes what a term loop would take). `terms_format`,
// where given and not `format`: the terms are that format's, summed in
// `format` (--accumulate); by runs when both have at most 11 bits, else the
// ordinary sum and the exact sum by the terms' runs. The methods summed
// only when asked for, those `choice` shows, to 10^9 terms (order_sums.h).
std::vector<comparison_row> series_decades(number_format format, std::int32_t decades, bool alternating,
                                           const progress_report& progress, evaluation how,
                                           const method_choice& choice = {},
                                           std::optional<number_format> terms_format = std::nullopt);

// Where the ordinary sum of the series in `format` stops (of the terms of
// `terms_format`, where given).
comparison::ordinary_stop ordinary_stop_in(number_format format, bool alternating,
                                           std::optional<number_format> terms_format = std::nullopt);

