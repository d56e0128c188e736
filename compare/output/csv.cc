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
// columns are then the summation's errors alone); last, the format every
// method summed in.
constexpr const char* later_columns[] = {
    "ordinary_bound_any_n_ulps", "kahan_bound_first_order_ulps", "neumaier_bound_ulps", "pairwise_bound_ulps",
    "sumk3_bound_ulps", "binary64_bound_ulps", "pairwise_depth", "overflowed", "ordinary_running_bound_ulps",
    "ordinary_absorbed", "partial_sum", "term_rounding_ulps", "term_rounding_relative", "format",
};

// Every number the comparison holds in binary64 (the values of every format,
// the errors, the condition number, sum |x| and the bounds) is written in
// the shortest text that reads back to it (shortest_text), so that a script
// reading the CSV as binary64 has the very numbers the table rounds.
std::string bound_field(double ulps) { return std::isnan(ulps) ? "inf" : shortest_text(ulps); }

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
    // In a format other than binary32 the binary64_ columns hold the sum in
    // the next wider format (README).
    std::string out = csv_header() + line_end;
    for (std::size_t k = 0; k < c.rows.size(); ++k) {
        const comparison_row& row = c.rows[k];
        const row_figures f = figures_of(row);
        out += series_key(c.mode);
        out += ',';
        if (c.mode != run_mode::data_list) out += std::to_string(k + 1);
        out += ',' + std::to_string(row.terms);
        out += ',' + (row.exact_known ? exact_digits(row.exact_sum) : exact_text(row.exact));
        out += ',' + shortest_text(f.condition);
        out += ',' + shortest_text(row.magnitudes);
        const auto bound = [&f](method m) { return bound_field(f.bound_ulps[index_of(m)]); };
        out += ',' + bound_field(f.ordinary_gamma_bound_ulps);
        out += ',' + bound(method::compensated);
        out += ',' + shortest_text(row.correction);
        out += ',' + std::to_string(row.ordinary_changed);
        out += ',' + std::to_string(row.correction_changed);
        for (std::size_t m = 0; m < method_count; ++m) {
            out += ',' + shortest_text(row.value[m]);
            out += ',' + shortest_text(f.error[m].ulps);
            out += ',' + shortest_text(f.error[m].relative);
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
            out += ',' + shortest_text(f.term_rounding_ulps);
            out += ',' + shortest_text(f.term_rounding_relative);
        } else {
            out += ",,,";
        }
        out += std::string(",") + traits_of(c.format).name;
        out += line_end;
    }
    return out;
}
