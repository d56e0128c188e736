/*
 * Formats the trial statistics of a comparison as aligned text: a legend, a block of method lines
 * per row, and a line on errors beyond the probabilistic bound. The number of trials is taken from
 * c.trial_rows, while the statistics and bounds come in ready made through the row_trials and
 * row_figures arguments. Those must belong to the same row as the comparison_row passed with them,
 * since they are matched by method index alone.
 */
#include "compare/output/trials_table.h"

#include <cmath>

#include "compare/output/number_text.h"
#include "compare/output/rounding_text.h"
#include "compare/output/table_layout.h"

namespace {

// The column that says which figure a line holds, and the statistics'.
constexpr std::size_t figure_width = 15;
// A longer text is not cut: it fills the blanks between columns and pushes the rest of its line to
// the right.
constexpr std::size_t statistic_width = 10;

// An error in ulps: the statistic's text (the spread without a sign).
std::string ulps_statistic(double v, bool spread) { return ulps_text(v, !spread); }

// A spread of zero or NaN takes its shortest text instead of the one-digit form the other spreads
// get.
std::string relative_statistic(double v, bool spread) {
    if (!spread) return relative_text(v);
    return v == 0 || std::isnan(v) ? shortest_text(v) : real_text(v, 1, true);
}

// The order must match the names in trial_method_lines' header. Only the standard deviation is
// passed as a spread.
void append_statistics(std::string& out, const trial_statistics& s, std::string (*text)(double, bool)) {
    append_right(out, text(s.mean, false), statistic_width);
    append_right(out, text(s.sd, true), statistic_width);
    append_right(out, text(s.min, false), statistic_width);
    append_right(out, text(s.max, false), statistic_width);
}

}  // namespace

std::string trials_text(std::int64_t count, const comparison& c) {
    return std::to_string(count) + " of " + std::to_string(c.trial_rows.size()) + " trials";
}

std::string trials_legend(const comparison& c) {
    // Returning here also keeps size() - 1 below from wrapping round on an empty list.
    if (c.trial_rows.empty()) return "";
    const std::string k = std::to_string(c.trial_rows.size());
    const std::string last = std::to_string(c.trial_rows.size() - 1);
    const std::string data = c.mode == run_mode::data_list ? "the values" : "the terms";
    const std::string text =
        "the comparison " + k + " times, trials 0 to " + last +
        ", each drawing every method's roundings and the reference's by the seed and its number; " + data +
        " are drawn as trial 0's in every trial, so the exact sum and the bounds are the same in each; per method "
        "the error's mean over the trials (exact, rounded once), its standard deviation (the sample's, over K - 1, "
        "in binary128), its least and its largest value; the CSV has every trial's figures";
    // The label with its blanks is 18 characters long, the same 18 that is passed to wrapped.
    return "  trials          " + wrapped(text, 18, 18, 100) + "\n";
}

std::string trial_method_lines(const comparison& c, const comparison_row& row, const row_trials& s,
                               const row_figures& f, const std::array<bool, method_count>& shown) {
    std::string out = "  ";
    append_left(out, "method", label_width);
    append_left(out, std::to_string(c.trial_rows.size()) + " trials", figure_width);
    for (const char* name : {"mean", "sd", "min", "max"}) append_right(out, name, statistic_width);
    append_right(out, "bound (ulps)", bound_width);
    if (c.confidence > 0) append_right(out, probabilistic_header(c.confidence), probabilistic_width(c.confidence));
    out += '\n';
    for (std::size_t m = 0; m < method_count; ++m) {
        if (!shown[m]) continue;
        out += "  ";
        append_left(out, method_label(m, row.format, row.parameters), label_width);
        // Such a method gets this one line, without a second for the relative error.
        if (!row.computed[m]) {
            out += "not computed\n";
            continue;
        }
        append_left(out, "error (ulps)", figure_width);
        append_statistics(out, s.of[m].ulps, ulps_statistic);
        std::string bound = bound_text(f.bound_ulps[m]);
        // The mark goes in before the text is aligned, so it counts towards the column's width; a
        // bound shown as "none" stays unmarked.
        if (first_order_bound(static_cast<method>(m)) && std::isfinite(f.bound_ulps[m])) bound.insert(bound.begin(), '~');
        append_right(out, bound, bound_width);
        if (c.confidence > 0) {
            const double p = f.probabilistic_ulps[m];
            // NaN is caught first because bound_text would show it as "none", like an infinite
            // bound.
            append_right(out, std::isnan(p) ? "-" : bound_text(p), probabilistic_width(c.confidence));
        }
        // The label column is left blank, 2 + 28 characters, so that the relative figures stand
        // under those in ulps.
        out += "\n" + std::string(2 + label_width, ' ');
        append_left(out, "relative error", figure_width);
        append_statistics(out, s.of[m].relative, relative_statistic);
        out += '\n';
    }
    return out;
}

std::string trials_beyond_line(const comparison& c, const comparison_row& row, const row_trials& s,
                               const std::array<bool, method_count>& shown) {
    std::string beyond;
    for (std::size_t m = 0; m < method_count; ++m) {
        if (!shown[m] || !row.computed[m] || s.of[m].beyond_probabilistic == 0) continue;
        beyond += (beyond.empty() ? "" : ", ") + method_label(m, row.format, row.parameters) + " in " +
                  std::to_string(s.of[m].beyond_probabilistic);
    }
    // With no method listed the whole line is dropped, its label included.
    if (beyond.empty()) return "";
    std::string out = "  ";
    append_left(out, "beyond " + percent_text(c.confidence) + "% bound", label_width);
    return out + beyond + " of " + std::to_string(c.trial_rows.size()) + " trials: a chance of at most 1 - " +
           shortest_text(c.confidence) + " each where the assumption holds\n";
}
