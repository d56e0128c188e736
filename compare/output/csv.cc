#include "compare/output/csv.h"

#include <cmath>

#include "compare/methods/method.h"
#include "compare/output/number_text.h"
#include "compare/rows/row_figures.h"

namespace {

constexpr const char* line_end = "\r\n";

// The columns before the methods' own.
constexpr const char* row_columns[] = {
    "series",       "decade",       "terms",         "exact",                  "condition_number",
    "sum_of_magnitudes", "ordinary_bound_ulps", "compensated_bound_ulps", "correction",
    "ordinary_last_change", "correction_last_change",
};
// Each method's columns: <key>_value, <key>_ulps, <key>_relative.
constexpr const char* method_columns[] = {"_value", "_ulps", "_relative"};
// The columns after the methods' own, added since: the bounds of the other
// methods (the compensated sum's stands above; the reference's is always
// 0.5), the depth of the pairwise tree, 1 where a binary32 sum overflowed
// (the bounds assume it did not); the ordinary sum's running bound and the
// count of terms it absorbed; for a series, its own partial sum (25
// digits) and the terms' rounding, the exact sum minus it (the `_ulps`
// columns are then the summation's errors alone).
constexpr const char* later_columns[] = {
    "ordinary_bound_any_n_ulps", "kahan_bound_first_order_ulps", "neumaier_bound_ulps", "pairwise_bound_ulps",
    "sumk3_bound_ulps", "binary64_bound_ulps", "pairwise_depth", "overflowed", "ordinary_running_bound_ulps",
    "ordinary_absorbed", "partial_sum", "term_rounding_ulps", "term_rounding_relative",
};

std::string bound_field(double ulps) { return std::isnan(ulps) ? "inf" : ulps_text(ulps, false); }

}  // namespace

std::string csv_header() {
    std::string out;
    for (const char* name : row_columns) {
        if (!out.empty()) out += ',';
        out += name;
    }
    for (const method_names& m : method_name) {
        for (const char* suffix : method_columns) {
            out += ',';
            out += m.key;
            out += suffix;
        }
    }
    for (const char* name : later_columns) {
        out += ',';
        out += name;
    }
    return out;
}

std::string comparison_csv(const comparison& c) {
    // A format other than binary32 adds a last column naming it (binary32's
    // CSV is as it always was); the binary64_ columns then hold the sum in
    // the next wider format (README).
    const bool format_column = c.format != number_format::fp32;
    std::string out = csv_header() + (format_column ? ",format" : "") + line_end;
    for (std::size_t k = 0; k < c.rows.size(); ++k) {
        const comparison_row& row = c.rows[k];
        const row_figures f = figures_of(row);
        out += series_key(c.mode);
        out += ',';
        if (c.mode != run_mode::data_list) out += std::to_string(k + 1);
        out += ',' + std::to_string(row.terms);
        out += ',' + (row.exact_known ? exact_digits(row.exact_sum) : exact_text(row.exact));
        out += ',' + real_text(f.condition, 9);
        out += ',' + real_text(row.magnitudes, 17);
        const auto bound = [&f](method m) { return bound_field(f.bound_ulps[index_of(m)]); };
        out += ',' + bound_field(f.ordinary_gamma_bound_ulps);
        out += ',' + bound(method::compensated);
        out += ',' + format_text(row.correction, row.format);
        out += ',' + std::to_string(row.ordinary_changed);
        out += ',' + std::to_string(row.correction_changed);
        for (std::size_t m = 0; m < method_count; ++m) {
            out += ',' + format_text(row.value[m], row.format);
            out += ',' + ulps_text(f.error[m].ulps, false);
            out += ',' + real_text(f.error[m].relative, 9);
        }
        for (const method m : {method::ordinary, method::kahan, method::neumaier, method::pairwise, method::sum_k3,
                               method::binary64}) {
            out += ',' + bound(m);
        }
        out += ',' + std::to_string(f.pairwise_depth);
        out += f.overflowed ? ",1" : ",0";
        out += ',' + bound_field(f.ordinary_running_bound_ulps);
        out += ',' + std::to_string(row.ordinary_absorbed);
        if (row.has_series_value) {
            out += ',' + exact_text(row.series_value, series_value_digits);
            out += ',' + ulps_text(f.term_rounding_ulps, false);
            out += ',' + real_text(f.term_rounding_relative, 9);
        } else {
            out += ",,,";
        }
        if (format_column) out += std::string(",") + traits_of(c.format).name;
        out += line_end;
    }
    return out;
}
