// The row paths of e5m2's lists and series in every rounding mode, compiled
// apart from the other formats' (list_rows.h, series_rows.h).
#include "compare/rows/list_rows_in.h"
#include "compare/rows/series_rows_in.h"

#define SUMERR_ROW_PATHS(FORMAT, MODE)                                                   \
    template struct list_row_path<arithmetic_in<number_format::FORMAT, rounding_mode::MODE>>; \
    template struct series_row_path<arithmetic_in<number_format::FORMAT, rounding_mode::MODE>>;
SUMERR_EVERY_MODE_OF(SUMERR_ROW_PATHS, e5m2)
