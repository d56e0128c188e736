#include "compare/output/table.h"

#include <cmath>
#include <cstdint>
#include <string_view>

#include "compare/output/number_text.h"
#include "compare/rows/row_figures.h"

namespace {

constexpr std::size_t label_width = 28;
constexpr std::size_t value_width = 15;
constexpr std::size_t ulps_width = 14;
constexpr std::size_t relative_width = 16;
constexpr std::size_t bound_width = 14;

void append_left(std::string& out, std::string_view text, std::size_t width) {
    out += text;
    if (text.size() < width) out.append(width - text.size(), ' ');
}

void append_right(std::string& out, std::string_view text, std::size_t width) {
    if (text.size() < width) out.append(width - text.size(), ' ');
    out += text;
}

std::string count_text(std::int64_t n) { return std::to_string(n); }

// "10^k terms" for a decade, "n values" for a list.
std::string row_title(const comparison& c, const comparison_row& row, std::size_t k) {
    if (c.mode == run_mode::data_list) return count_text(row.terms) + (row.terms == 1 ? " value" : " values");
    return "10^" + std::to_string(k + 1) + " terms";
}

std::string relative_text(double relative) { return relative == 0 ? "0" : real_text(relative, 1, true, true); }

std::string bound_text(double ulps) { return std::isfinite(ulps) ? real_text(ulps, 2) : "none"; }

// Where a sum last changed, in words.
std::string movement_text(std::int64_t changed, std::int64_t terms) {
    if (changed == 0) return "never changed";
    std::string text = "last changed by term " + count_text(changed) + " of " + count_text(terms);
    if (changed < terms) text += " (stopped moving)";
    return text;
}

std::string heading(const comparison& c) {
    std::string out = "sumerr-compare: ";
    out += series_title(c.mode);
    if (c.mode == run_mode::data_list) {
        out += ", " + count_text(c.n) + (c.n == 1 ? " value" : " values");
    } else {
        out += ", " + count_text(c.n) + (c.n == 1 ? " decade" : " decades");
    }
    out += " (data file " + c.data_file + ")\n";
    out +=
        "  error (ulps)    (value - exact sum) / ulp, ulp: the spacing of binary32 numbers at the exact sum\n"
        "  relative error  (value - exact sum) / |exact sum|\n"
        "  bound (ulps)    the classic bound on |error|: gamma(n-1) sum|x| for the ordinary sum,\n"
        "                  u |exact sum| + gamma(n-1)^2 sum|x| for the compensated sum,\n"
        "                  gamma(k) = k u / (1 - k u), u = 2^-24; none once (n - 1) u >= 1\n";
    return out;
}

void append_method_line(std::string& out, const comparison_row& row, const row_figures& f, method m) {
    const std::size_t i = index_of(m);
    out += "  ";
    append_left(out, method_name[i].label, label_width);
    append_right(out, binary32_text(row.value[i]), value_width);
    append_right(out, ulps_text(f.error[i].ulps, true), ulps_width);
    append_right(out, relative_text(f.error[i].relative), relative_width);
    if (m == method::ordinary) append_right(out, bound_text(f.ordinary_bound_ulps), bound_width);
    if (m == method::compensated) append_right(out, bound_text(f.compensated_bound_ulps), bound_width);
    out += '\n';
}

}  // namespace

std::string comparison_table(const comparison& c, const std::array<bool, method_count>& shown) {
    std::string out = heading(c);
    for (std::size_t k = 0; k < c.rows.size(); ++k) {
        const comparison_row& row = c.rows[k];
        const row_figures f = figures_of(row);
        out += '\n';
        out += row_title(c, row, k) + ": exact sum " + exact_text(row.exact) + ", condition number " +
               real_text(f.condition, 3) + '\n';
        out += "  ";
        append_left(out, "method", label_width);
        append_right(out, "value", value_width);
        append_right(out, "error (ulps)", ulps_width);
        append_right(out, "relative error", relative_width);
        append_right(out, "bound (ulps)", bound_width);
        out += '\n';
        for (std::size_t m = 0; m < method_count; ++m) {
            if (shown[m]) append_method_line(out, row, f, static_cast<method>(m));
        }
        out += "  ";
        append_left(out, "ordinary sum", label_width);
        out += (row.terms == 0 ? std::string("no terms") : movement_text(row.ordinary_changed, row.terms)) + '\n';
        out += "  ";
        append_left(out, "correction (Corectie)", label_width);
        out += binary32_text(row.correction) + ", " + movement_text(row.correction_changed, row.terms) + '\n';
    }
    return out;
}
