#include "compare/output/table.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/decade.h"
#include "compare/figures/probabilistic_bounds.h"
#include "compare/methods/zero_series_terms.h"
#include "compare/output/number_text.h"
#include "compare/output/rounding_text.h"
#include "compare/output/table_layout.h"
#include "compare/output/trials_table.h"
#include "compare/rows/row_figures.h"
#include "compare/rows/whole_list_methods.h"

namespace {

std::string count_text(std::int64_t n) { return std::to_string(n); }

std::string values_text(std::int64_t n) { return count_text(n) + (n == 1 ? " value" : " values"); }

// "10^k terms" for a decade, "n values" for a list; with --prefixes "first
// k values" for a prefix, "all n values" for the whole list.
std::string row_title(const comparison& c, const comparison_row& row, std::size_t k) {
    if (c.mode != run_mode::data_list) return "10^" + std::to_string(k + 1) + " terms";
    if (!c.prefixes.asked) return values_text(row.terms);
    return (k + 1 == c.rows.size() ? "all " : "first ") + values_text(row.terms);
}

// With --prefixes, where the rows are.
std::string prefixes_legend(const comparison& c) {
    if (!c.prefixes.asked) return "";
    const std::string n = count_text(c.rows.empty() ? 0 : c.rows.back().terms);
    const std::string points = count_text(c.prefixes.points);
    const std::string where = c.prefixes.points == 0 ? "a row for the first 10, 100, ... values and for all " + n
                                                     : "a row at each of " + points + " evenly spaced counts, floor(" +
                                                           n + " j / " + points + ") values for j = 1 .. " + points;
    return "  prefixes        " + where + ";\n                  each row is the list cut there, its every figure its own\n";
}

// Where a sum last changed, in words.
std::string movement_text(std::int64_t changed, std::int64_t terms) {
    if (changed == 0) return "never changed";
    std::string text = "last changed by term " + count_text(changed) + " of " + count_text(terms);
    // The value stayed from term `changed` on: the terms after it all left
    // it as it was.
    if (changed < terms) {
        // For example, a sum last changed by term 5 of 8 leaves 8 - 5 = 3 terms that did nothing.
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

// A method's bound in the legend; SumK's with its K (K = 2: Sum2's).
std::string legend_of(const method_descriptor& d, int sumk) {
    std::string text = d.legend;
    if (d.id != method::sum_k3 || sumk == default_sumk) return text;
    if (sumk == 2) return "SumK, K = 2, is Sum2: u |s| + gamma(n-1)^2 S, while n u < 1";
    text.replace(text.find("^3 S"), 4, std::string("^") + std::to_string(sumk) + " S");
    return text;
}

// Whether a legend line is shown: those of the eight every run sums always;
// one of a method summed only when asked for where it is shown, or a method
// after it whose bound its line says (no legend of its own).
bool legend_shown(std::size_t m, const std::array<bool, method_count>& shown) {
    if (!method_table[m].when_asked) return true;
    bool any = shown[m];
    for (std::size_t k = m + 1; k < method_count && method_table[k].when_asked && method_table[k].legend == nullptr; ++k)
        any = any || shown[k];
    return any;
}

// Whether a method's bound holds in a policy's mode (error_bounds.h:
// bound_by gives none where it does not).
bool bound_holds(bound_formula formula, arithmetic_policy policy) {
    return policy.to_nearest() || holds_outside_nearest(formula);
}

// Every method's bound in the legend (method_table.h), for binary32: one
// after another, each on a line of its own or after the one before. Outside
// round to nearest the ordinary sum's is the classic one, and the methods
// whose analyses need rounding to nearest are named as having none.
std::string bounds_legend(arithmetic_policy policy, const std::array<bool, method_count>& shown, int sumk) {
    const std::string indent(2 + 16, ' ');  // under the legend's texts
    std::string text, without;
    for (std::size_t m = 0; m < method_count; ++m) {
        const method_descriptor& d = method_table[m];
        if (!bound_holds(d.bound, policy)) {
            if (!d.when_asked || shown[m]) without += std::string(without.empty() ? "" : ", ") + d.key;
            continue;
        }
        if (d.legend == nullptr || !legend_shown(m, shown)) continue;
        std::string legend = legend_of(d, sumk);
        // Outside round to nearest the ordinary sum's bound in any order is
        // the classic one.
        if (!policy.to_nearest() && d.bound == bound_formula::ordinary_any_n) {
            if (d.id == method::ordinary) {
                legend = "ordinary gamma(n-1) S ((n-1) u S for every n holds to nearest only)";
            } else {
                legend.replace(legend.find("(n-1) u S"), 9, "gamma(n-1) S");
            }
        }
        text += text.empty() ? indent : d.legend_on_previous_line && without.empty() ? "; " : ";\n" + indent;
        for (const char ch : legend) {
            text += ch;
            if (ch == '\n') text += indent;
        }
    }
    text += "; none beyond\n";
    if (!without.empty())
        text += indent + without + ": none in this mode,\n" + indent +
                "their error-free steps (TwoSum, Fast2Sum) being exact to nearest only\n";
    return text;
}

// Every probabilistic bound (probabilistic_legend_of), each after the keys of
// the methods it bounds, on lines of at most `width` columns after `indent`.
std::string probabilistic_bounds_legend(const std::string& indent, std::size_t width,
                                        const std::array<bool, method_count>& shown) {
    std::string text;
    std::size_t line = 0;  // the length of the last line so far
    std::array<bool, method_count> said{};
    for (std::size_t m = 0; m < method_count; ++m) {
        const char* formula = probabilistic_legend_of(method_table[m].bound);
        if (formula == nullptr || said[m]) continue;
        std::string item;
        for (std::size_t o = m; o < method_count; ++o) {
            // A method summed only when asked for is named where it is shown.
            if (method_table[o].bound != method_table[m].bound || (method_table[o].when_asked && !shown[o])) continue;
            item += std::string(item.empty() ? "" : ", ") + method_table[o].key;
            said[o] = true;
        }
        if (item.empty()) continue;
        item += std::string(" ") + formula;
        const bool first = text.empty();
        if (!first && line + 2 + item.size() <= width) {
            text += "; " + item;
            line += 2 + item.size();
        } else {
            text += (first ? "" : ";\n") + indent + item;
            line = indent.size() + item.size();
        }
    }
    return text + ";\n";
}

// Its lines in the legend, at confidence C, written for binary32 as the
// lines above them are.
std::string probabilistic_legend(double confidence, arithmetic_policy policy,
                                 const std::array<bool, method_count>& shown) {
    const std::optional<probabilistic_model> model = probabilistic_model_of(policy);
    const std::string indent(2 + 16, ' ');
    std::string head = "  " + probabilistic_header(confidence);
    head.append(head.size() < indent.size() ? indent.size() - head.size() : 1, ' ');
    if (!model) return head + "none: in this rounding mode the errors are never of mean zero\n";
    const std::string c = shortest_text(confidence);
    return head + "a bound that holds with probability at least " + c + " (Higham and Mary), with\n" + indent +
           model->assumption + ":\n" + indent +
           "gamma~(k) = exp(lambda sqrt(k) u + k u^2/(1 - u)) - 1, lambda such that\n" + indent +
           "1 - 2n exp(-lambda^2 (1 - u)^2 / 2) = " + c + " (shown under each row):\n" +
           probabilistic_bounds_legend(indent, 100, shown) + indent +
           "- for the others, whose bounds are no product of rounding factors per term\n";
}

// The lines that say what the figures are, written for binary32 to nearest;
// every policy says its own format's name, unit roundoff and wider format in
// the same words (binary32's own numbers put back in again). With a
// confidence (above 0), the probabilistic bounds' lines after the others.
std::string figures_legend(arithmetic_policy policy, double confidence, const std::array<bool, method_count>& shown,
                           int sumk) {
    std::string text =
        "  error (ulps)    (value - exact sum) / ulp, ulp: the spacing of binary32 numbers at the exact sum\n"
        "  relative error  (value - exact sum) / |exact sum|\n"
        "  bound (ulps)    an a-priori bound on |error| (README gives the sources), with S = sum|x|,\n"
        "                  s = the exact sum, u = 2^-24, gamma(k) = k u / (1 - k u):\n" +
        bounds_legend(policy, shown, sumk);
    if (confidence > 0) text += probabilistic_legend(confidence, policy, shown);
    const format_traits t = policy.facts();
    const auto replace = [&text](std::string_view from, const std::string& to) {
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
            text.replace(at, from.size(), to);
        }
    };
    replace("binary32 numbers", std::string(t.name) + " numbers");
    replace("u = 2^-24", "u = 2^" + std::to_string(policy.unit_roundoff_exponent()));
    if (policy.format != number_format::fp32) replace("binary64 max", std::string(t.wider.name) + " (wider) max");
    // numpy sums binary16 in binary32 within its chunks: two unit roundoffs.
    if (policy.format == number_format::fp16)
        replace("d the most roundings on a term's way",
                "d the most roundings on a term's way (numpy's: t/(1 - t) S,\n" + std::string(2 + 16, ' ') +
                    "t = d u + d' u', d' of them in binary32)");
    replace("u' = 2^-53", "u' = 2^" + std::to_string(policy.wider_unit_roundoff_exponent()));
    const std::string subnormal_rounding = "2^" + std::to_string(policy.subnormal_rounding_exponent());
    replace("2^-150", subnormal_rounding);
    // Priest's reach, 2^(p - 3) terms.
    replace("n <= 2^21", "n <= 2^" + std::to_string(t.precision - 3));
    if (!policy.to_nearest()) replace("half the subnormal spacing", "the subnormal spacing");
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
    // (Only to nearest, toward zero and down does 1/i round to 0:
    // zero_series_terms.h.)
    const std::string below = policy.to_nearest() ? "at most half of " : "below ";
    const std::string why = end.why == series_term_end::underflow
                                ? "1/i rounds to 0 there (" + below + name + "'s smallest subnormal number)"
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

// Why a row does not compute method m.
std::string not_computed_text(const comparison_row& row, std::size_t m) {
    if (row.why_not[m] == unsummed_because::term_loop) return not_computed_text(row);
    if (row.why_not[m] == unsummed_because::in_memory)
        return "not for series beyond 10^" + std::to_string(decade_of(series_terms_held)) +
               " terms: it needs them all at once";
    if (row.why_not[m] == unsummed_because::format)
        return "not in a custom format: its bins are laid out for the formats built in";
    if (!row.policy().to_nearest()) return "not in this rounding mode: its argument holds to nearest only";
    return std::string("not for this list: beyond its argument in ") + traits_of(row.format).name +
           " (too many binades for its precision)";
}

// Where the ordinary sum stops, after the rows.
std::string stop_text(const comparison& c) {
    std::string out = "\n";
    append_left(out, "ordinary sum stops", label_width + 2);
    if (!c.stop.stops) return out + "never: some term changes it however many are added\n";
    return out + "after term " + count_text(c.stop.last_change) + " at " + format_text(c.stop.value, c.format) +
           ": every term from " + count_text(c.stop.last_change + 1) + " on leaves it unchanged\n";
}

std::string heading(const comparison& c, const std::array<bool, method_count>& shown) {
    std::string out = "sumerr-compare: ";
    out += series_title(c.mode);
    if (c.mode == run_mode::data_list) {
        out += ", " + count_text(c.n) + (c.n == 1 ? " value" : " values");
    } else {
        const std::int32_t decades = c.decades_asked != 0 ? c.decades_asked : c.n;
        out += ", " + count_text(decades) + (decades == 1 ? " decade" : " decades");
    }
    out += " (" + (c.source.empty() ? "data file " + c.data_file : c.source) + ")";
    if (c.terms_format) {
        // --accumulate: the terms' format and the one every sum is in.
        out += std::string(", ") + traits_of(*c.terms_format).name + " terms summed in " + traits_of(c.format).name;
    } else if (c.format != number_format::fp32 || c.rounding != rounding_mode::nearest_even) {
        out += std::string(", summed in ") + traits_of(c.format).name;
    }
    // A permuted order's seed, where one took it and no stochastic mode names
    // it already (the run has one seed).
    if (c.methods.shown[index_of(method::permuted)] && !is_stochastic(c.rounding))
        out += ", seed " + std::to_string(c.methods.parameters.seed);
    out += rounding_heading(c) + '\n';
    out += rounding_legend(c);
    out += trials_legend(c);
    out += prefixes_legend(c);
    out += figures_legend(c.policy(), c.confidence, shown, c.methods.parameters.sumk);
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

void append_method_line(std::string& out, const comparison_row& row, const row_figures& f, method m,
                        double confidence) {
    const std::size_t i = index_of(m);
    out += "  ";
    append_left(out, method_label(i, row.format, row.parameters), label_width);
    if (!row.computed[i]) {
        out += not_computed_text(row, i) + '\n';
        return;
    }
    append_right(out, format_text(row.value[i], row.format), value_width);
    append_right(out, ulps_text(f.error[i].ulps, true), ulps_width);
    append_right(out, relative_text(f.error[i].relative), relative_width);
    const double bound = f.bound_ulps[i];
    std::string text = bound_text(bound);
    if (first_order_bound(m) && std::isfinite(bound)) text.insert(text.begin(), '~');
    append_right(out, text, bound_width);
    if (confidence > 0) {
        const double p = f.probabilistic_ulps[i];
        append_right(out, std::isnan(p) ? "-" : bound_text(p), probabilistic_width(confidence));
    }
    out += '\n';
}

// The column header and a line per method shown.
std::string method_lines(const comparison& c, const comparison_row& row, const row_figures& f,
                         const std::array<bool, method_count>& shown) {
    std::string out = "  ";
    append_left(out, "method", label_width);
    append_right(out, "value", value_width);
    append_right(out, "error (ulps)", ulps_width);
    append_right(out, "relative error", relative_width);
    append_right(out, "bound (ulps)", bound_width);
    if (c.confidence > 0) append_right(out, probabilistic_header(c.confidence), probabilistic_width(c.confidence));
    out += '\n';
    for (std::size_t m = 0; m < method_count; ++m) {
        if (shown[m]) append_method_line(out, row, f, static_cast<method>(m), c.confidence);
    }
    return out;
}

// Where the ordinary sum and the correction last moved, the terms absorbed
// and the running bound: what one comparison's run shows of itself.
std::string movement_lines(const comparison_row& row, const row_figures& f) {
    std::string out = "  ";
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
    return out;
}

// Under a row's methods, with a confidence: lambda, and the methods shown
// whose error lies beyond their probabilistic bound (rounded upward, so an
// error shown beyond it, rounded to nearest, is beyond the bound itself);
// with trials, in how many of them.
std::string probabilistic_lines(const comparison& c, const comparison_row& row, const row_figures& f,
                                const std::array<bool, method_count>& shown, const row_trials* trials) {
    if (!std::isfinite(f.lambda)) return "";
    std::string out = "  ";
    append_left(out, "probabilistic bounds", label_width);
    out += "lambda " + real_text(f.lambda, 3) + " (n = " + count_text(row.terms) + ", confidence " +
           shortest_text(c.confidence) + ")\n";
    if (trials != nullptr) return out + trials_beyond_line(c, row, *trials, shown);
    std::string beyond;
    for (std::size_t m = 0; m < method_count; ++m) {
        if (shown[m] && row.computed[m] && std::fabs(f.error[m].ulps) > f.probabilistic_ulps[m])
            beyond += (beyond.empty() ? "" : ", ") + method_label(m, row.format, row.parameters);
    }
    if (beyond.empty()) return out;
    out += "  ";
    append_left(out, "beyond " + percent_text(c.confidence) + "% bound", label_width);
    return out + beyond + ": a chance of at most 1 - " + shortest_text(c.confidence) + " where the assumption holds\n";
}

}  // namespace

std::string comparison_table(const comparison& c, const std::array<bool, method_count>& shown) {
    std::string out = heading(c, shown);
    const std::vector<row_trials> trials = trial_figures_of(c);
    for (std::size_t k = 0; k < c.rows.size(); ++k) {
        const comparison_row& row = c.rows[k];
        const row_figures f = figures_of(row, c.confidence);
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
        out += trials.empty() ? method_lines(c, row, f, shown) + movement_lines(row, f)
                              : trial_method_lines(c, row, trials[k], f, shown);
        if (row.computed[index_of(method::pairwise)]) {
            out += "  ";
            append_left(out, "pairwise tree", label_width);
            out += "depth " + std::to_string(f.pairwise_depth) + " (the most rounded additions on a term's way)\n";
        }
        if (c.confidence > 0) out += probabilistic_lines(c, row, f, shown, trials.empty() ? nullptr : &trials[k]);
        const std::int64_t overflowed = trials.empty() ? (f.overflowed ? 1 : 0) : trials[k].overflowed;
        if (overflowed > 0) {
            out += std::string("  a sum overflowed ") + traits_of(row.format).name +
                   (trials.empty() ? "" : " in " + trials_text(overflowed, c)) +
                   " (inf, or nan after it): the bounds assume no overflow\n";
        }
    }
    if (c.stop.asked) out += stop_text(c);
    return out;
}
