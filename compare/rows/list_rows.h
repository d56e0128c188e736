// The one row path of a list in an arithmetic F (a format in a rounding
// mode): declared here, defined in list_rows_in.h and compiled for each
// format apart (rows_in_*.cc, every mode of one format a file), so that no
// one file holds every format's every mode.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "base/evaluation.h"
#include "compare/methods/format_arithmetic.h"
#include "compare/rows/comparison_row.h"

template <class F>
struct list_row_path {
    // The rows of the prefixes terms[0 .. e-1], e in `ends` (ascending, the
    // first at least 1 where there are several), in F (list_rows_in.h says
    // how).
    static std::vector<comparison_row> rows_of(const typename F::value* terms, std::span<const std::int64_t> ends,
                                               bool use_threads, evaluation how, sumerr_sums_from from,
                                               const method_choice& choice, const draw_setup& setup);
};

#define SUMERR_LIST_ROW_PATH(FORMAT, MODE) \
    extern template struct list_row_path<arithmetic_in<number_format::FORMAT, rounding_mode::MODE>>;
SUMERR_EVERY_ARITHMETIC(SUMERR_LIST_ROW_PATH)
#undef SUMERR_LIST_ROW_PATH
