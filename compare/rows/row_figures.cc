#include "compare/rows/row_figures.h"

#include "compare/figures/error_bounds.h"
#include "compare/figures/ulp_error.h"

row_figures figures_of(const comparison_row& row) {
    row_figures f{};
    for (std::size_t m = 0; m < method_count; ++m) {
        f.error[m] = {error_in_ulps(row.value[m], row.exact), relative_error(row.value[m], row.exact)};
    }
    f.condition = condition_number(row.magnitudes, row.exact);
    const double ulp = static_cast<double>(binary32_ulp(row.exact));
    f.ordinary_bound_ulps = ordinary_error_bound(row.terms, row.magnitudes) / ulp;
    f.compensated_bound_ulps = compensated_error_bound(row.terms, row.magnitudes, row.exact) / ulp;
    return f;
}
