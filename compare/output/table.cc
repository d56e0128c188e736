#include "compare/output/table.h"

#include <cmath>
#include <cstdint>
#include <string_view>

#include "base/decade.h"
#include "compare/methods/zero_series_terms.h"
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
    // The value stayed from term `changed` on: the terms after it all left
    // it as it was.
    if (changed < terms) {
        const std::int64_t still = terms - changed;
        text += still == 1 ? " (stopped moving: the last term left it unchanged)"
                           : " (stopped moving: the last " + count_text(still) + " terms left it unchanged)";
    }
    return text;
}

// The exact sum to 25 significant digits; for a list with an infinity or a
// NaN, sumerr's sum.
std::string exact_sum_text(const comparison_row& row) {
    return row.exact_known ? exact_text(row.exact_sum, 25) : exact_text(row.exact);
}

// Every method's bound in the legend (method_table.h), for binary32: one
// after another, each on a line of its own or after the one before.
std::string bounds_legend() {
    const std::string indent(2 + 16, ' ');  // under the legend's texts
    std::string text;
    for (const method_descriptor& d : method_table) {
        if (d.legend == nullptr) continue;
        text += text.empty() ? indent : d.legend_on_previous_line ? "; " : ";\n" + indent;
        for (const char* p = d.legend; *p != '\0'; ++p) {
            text += *p;
            if (*p == '\n') text += indent;
        }
    }
    return text + "; none beyond\n";
}

// The lines that say what the figures are, written for binary32 to nearest;
// every policy says its own format's name, unit roundoff and wider format in
// the same words (binary32's own numbers put back in again).
std::string figures_legend(arithmetic_policy policy) {
    std::string text =
        "  error (ulps)    (value - exact sum) / ulp, ulp: the spacing of binary32 numbers at the exact sum\n"
        "  relative error  (value - exact sum) / |exact sum|\n"
        "  bound (ulps)    an a-priori bound on |error| (README gives the sources), with S = sum|x|,\n"
        "                  s = the exact sum, u = 2^-24, gamma(k) = k u / (1 - k u):\n" +
        bounds_legend();
    const format_traits t = policy.facts();
    const auto replace = [&text](std::string_view from, const std::string& to) {
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
            text.replace(at, from.size(), to);
        }
    };
    replace("binary32 numbers", std::string(t.name) + " numbers");
    replace("u = 2^-24", "u = 2^" + std::to_string(policy.unit_roundoff_exponent()));
    if (policy.format != number_format::fp32) replace("binary64 max", std::string(t.wider.name) + " (wider) max");
    replace("u' = 2^-53", "u' = 2^" + std::to_string(policy.wider_unit_roundoff_exponent()));
    const std::string subnormal_rounding = "2^" + std::to_string(policy.subnormal_rounding_exponent());
    replace("2^-150", subnormal_rounding);
    return text;
}

// For a series, whether its terms become 0 in the format within row k's
// decade: the first zero term lies after the row before and at or before
// this one's last term.
bool zero_terms_begin_in(const comparison& c, std::size_t k) {
    if (c.mode == run_mode::data_list) return false;
    const std::int64_t first = first_zero_term(c.terms_policy());
    return c.rows[k].terms >= first && (k == 0 || c.rows[k - 1].terms < first);
}

// Its two lines, the second under the first's text.
std::string zero_terms_text(arithmetic_policy policy) {
    const series_terms_end end = series_terms_end_of(policy);
    const std::string name = policy.facts().name;
    const std::string from = "every term from " + count_text(end.first) + " on is ";
    const std::string indent(2 + label_width, ' ');
    if (end.why == series_term_end::no_number)
        return from + "nan: i rounds to " + name + "'s NaN there (it has no infinity), and 1/nan = nan;\n" + indent +
               "every sum is nan from there on\n";
    const std::string why = end.why == series_term_end::underflow
                                ? "1/i rounds to 0 there (at most half of " + name + "'s smallest subnormal number)"
                                : "i rounds to " + name + "'s infinity there, and 1/inf = 0";
    return from + "0: " + why + ";\n" + indent + "the exact sum stays as term " + count_text(end.first - 1) +
           " left it\n";
}

// A duration in the largest unit it reaches, two digits below 10 of it,
// whole above: "about 1.7 min", "about 3.5 h", "about 147 days".
std::string duration_text(double seconds) {
    struct unit {
        double seconds;
        const char* name;
    };
    constexpr unit units[] = {{365.25 * 86400, " years"}, {86400, " days"}, {3600, " h"}, {60, " min"}, {1, " s"}};
    for (const unit& u : units) {
        if (seconds < u.seconds && u.seconds != 1) continue;
        const double v = seconds / u.seconds;
        return "about " + (v < 10 ? real_text(v, 2) : std::to_string(std::llround(v))) + u.name;
    }
    return "";
}

// A method a row does not compute: where every method is summed to, and what
// a term loop would take to this row.
std::string not_computed_text(const comparison_row& row) {
    return "not computed beyond 10^" + std::to_string(decade_of(row.computed_to)) + ": " + duration_text(row.term_loop_seconds) +
           " by term loop";
}

// Where the ordinary sum stops, after the rows.
std::string stop_text(const comparison& c) {
    std::string out = "\n";
    append_left(out, "ordinary sum stops", label_width + 2);
    if (!c.stop.stops) return out + "never: some term changes it however many are added\n";
    return out + "after term " + count_text(c.stop.last_change) + " at " + format_text(c.stop.value, c.format) +
           ": every term from " + count_text(c.stop.last_change + 1) + " on leaves it unchanged\n";
}

std::string heading(const comparison& c) {
    std::string out = "sumerr-compare: ";
    out += series_title(c.mode);
    if (c.mode == run_mode::data_list) {
        out += ", " + count_text(c.n) + (c.n == 1 ? " value" : " values");
    } else {
        const std::int32_t decades = c.decades_asked != 0 ? c.decades_asked : c.n;
        out += ", " + count_text(decades) + (decades == 1 ? " decade" : " decades");
    }
    out += " (data file " + c.data_file + ")";
    if (c.terms_format) {
        // --accumulate: the terms' format and the one every sum is in.
        out += std::string(", ") + traits_of(*c.terms_format).name + " terms summed in " + traits_of(c.format).name;
    } else if (c.format != number_format::fp32) {
        out += std::string(", summed in ") + traits_of(c.format).name;
    }
    out += '\n';
    out += figures_legend(c.policy());
    // Rows past where the exact sum is formed measure against the series'
    // value instead: said once here, and again in each such row.
    for (const comparison_row& row : c.rows) {
        if (row.exact_formed) continue;
        const char* name = c.mode == run_mode::alternating ? "A_n" : "H_n";
        out += "  beyond 10^" + std::to_string(decade_of(row.computed_to)) +
               " terms the exact sum is not formed: the errors there are (value - " + name + ") / ulp, ulp at " + name +
               ", and the terms' rounding is bounded, not known\n";
        break;
    }
    return out;
}

void append_method_line(std::string& out, const comparison_row& row, const row_figures& f, method m) {
    const std::size_t i = index_of(m);
    out += "  ";
    append_left(out, method_label(i, row.format), label_width);
    if (!row.computed[i]) {
        out += not_computed_text(row) + '\n';
        return;
    }
    append_right(out, format_text(row.value[i], row.format), value_width);
    append_right(out, ulps_text(f.error[i].ulps, true), ulps_width);
    append_right(out, relative_text(f.error[i].relative), relative_width);
    const double bound = f.bound_ulps[i];
    std::string text = bound_text(bound);
    if (first_order_bound(m) && std::isfinite(bound)) text.insert(text.begin(), '~');
    append_right(out, text, bound_width);
    out += '\n';
}

}  // namespace

std::string comparison_table(const comparison& c, const std::array<bool, method_count>& shown) {
    std::string out = heading(c);
    for (std::size_t k = 0; k < c.rows.size(); ++k) {
        const comparison_row& row = c.rows[k];
        const row_figures f = figures_of(row);
        out += '\n';
        const char* name = c.mode == run_mode::alternating ? "A_n" : "H_n";
        if (row.exact_formed) {
            out += row_title(c, row, k) + ": exact sum " + exact_sum_text(row) + ", condition number " +
                   real_text(f.condition, 3) + '\n';
        } else {
            out += row_title(c, row, k) + ": exact sum not formed; the errors below are against " + name +
                   ", the series' own value\n";
        }
        if (row.has_series_value) {
            out += "  ";
            append_left(out, std::string("series value ") + name, label_width);
            out += exact_text(row.series_value, series_value_digits) + '\n';
        }
        if (!row.exact_formed) {
            out += "  ";
            append_left(out, "term rounding (ulps)", label_width);
            out += "within +-" + bound_text(f.term_rounding_bound_ulps) + " (|sum of the terms - " + name +
                   "| <= 2u/(1 - u) H_n); the errors below are the summation's to within it\n";
        } else if (row.has_series_value) {
            out += "  ";
            append_left(out, "term rounding (ulps)", label_width);
            out += ulps_text(f.term_rounding_ulps, true) + " (exact sum - " + name + ", relative " +
                   relative_text(f.term_rounding_relative) + "); the errors below are the summation's\n";
        }
        if (zero_terms_begin_in(c, k)) {
            out += "  ";
            const bool nan_terms = series_terms_end_of(c.terms_policy()).why == series_term_end::no_number;
            append_left(out, nan_terms ? "nan terms" : "zero terms", label_width);
            out += zero_terms_text(c.terms_policy());
        }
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
        if (row.computed[index_of(method::compensated)]) {
            out += format_text(row.correction, row.format) + ", " + movement_text(row.correction_changed, row.terms) + '\n';
        } else {
            out += not_computed_text(row) + '\n';
        }
        if (row.terms > 0) {
            out += "  ";
            append_left(out, "absorbed terms", label_width);
            out += count_text(row.ordinary_absorbed) + " of " + count_text(row.terms) +
                   " left the ordinary sum unchanged\n";
            // In ulps of the exact sum: only where it is formed.
            if (row.exact_formed) {
                out += "  ";
                append_left(out, "running bound (ulps)", label_width);
                out += bound_text(f.ordinary_running_bound_ulps) +
                       ", u sum|s_i| over the ordinary sum's partial sums s_i\n";
            }
        }
        if (row.computed[index_of(method::pairwise)]) {
            out += "  ";
            append_left(out, "pairwise tree", label_width);
            out += "depth " + std::to_string(f.pairwise_depth) + " (the most rounded additions on a term's way)\n";
        }
        if (f.overflowed) {
            out += std::string("  a sum overflowed ") + traits_of(row.format).name +
                   " (inf, or nan after it): the bounds assume no overflow\n";
        }
    }
    if (c.stop.asked) out += stop_text(c);
    return out;
}
