// The one row path of a series in an arithmetic F (a format in a rounding
// mode): declared here, defined in series_rows_in.h and compiled for each
// format apart (rows_in_*.cc, every mode of one format a file), so that no
// one file holds every format's every mode.
#pragma once

#include <cstdint>
#include <vector>

#include "base/evaluation.h"
#include "compare/methods/format_arithmetic.h"
#include "compare/rows/comparison_row.h"
#include "compare/rows/format_comparison.h"

template <class F>
struct series_row_path {
    // The rows of F's series to 10^decades terms (series_rows_in.h says how),
    // the terms those of `terms_format` (F's own where it is F's).
    static std::vector<comparison_row> rows_of(std::int32_t decades, bool alternating, bool use_threads, evaluation how,
                                               sumerr_sums_from from, const progress_report& progress,
                                               const method_choice& choice, const draw_setup& setup,
                                               number_format terms_format);
};

#define SUMERR_SERIES_ROW_PATH(FORMAT, MODE) \
    extern template struct series_row_path<arithmetic_in<number_format::FORMAT, rounding_mode::MODE>>;
SUMERR_EVERY_ARITHMETIC(SUMERR_SERIES_ROW_PATH)
#undef SUMERR_SERIES_ROW_PATH
