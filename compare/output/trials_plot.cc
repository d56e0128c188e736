/*
 * Turns the error figures of a comparison over trials into comma-separated text for gnuplot, and
 * builds the plot element and note that go with it. The column names that trials_plot_data writes
 * and those that trial_band looks up are both built from method_key, so the two need the same
 * parameters and must change together.
 */
#include "compare/output/trials_plot.h"

#include <vector>

#include "compare/output/number_text.h"
#include "compare/output/plot_style.h"
#include "compare/rows/trials.h"

std::string trials_plot_data(const comparison& c) {
    std::string out = "terms";
    // The methods of the CSV: every one summed by every run, and those shown
    // that are summed only when asked for.
    const auto in_data = [&c](std::size_t m) { return !method_table[m].when_asked || c.methods.shown[m]; };
    // The header and the records skip methods through the same in_data test, which keeps every
    // figure under its own column name.
    for (std::size_t m = 0; m < method_count; ++m) {
        if (!in_data(m)) continue;
        const std::string key = method_key(m, c.methods.parameters);
        out += "," + key + "_ulps," + key + "_ulps_min," + key + "_ulps_max";
    }
    out += "\r\n";
    const std::vector<row_trials> trials = trial_figures_of(c);
    // Figures and rows are paired by position, trials[k] with c.rows[k].
    for (std::size_t k = 0; k < trials.size(); ++k) {
        out += std::to_string(c.rows[k].terms);
        for (std::size_t m = 0; m < method_count; ++m) {
            if (!in_data(m)) continue;
            const trial_statistics& s = trials[k].of[m].ulps;
            // This order must match the header's: mean, least, largest.
            for (const double v : {s.mean, s.min, s.max}) {
                out += ',';
                out += shortest_text(v);
            }
        }
        out += "\r\n";
    }
    return out;
}

std::string trial_band(const std::string& data_path, std::size_t m, const method_parameters& parameters) {
    const std::string key = method_key(m, parameters);
    return gnuplot_quoted(data_path) + " using \"terms\":\"" + key + "_ulps_min\":\"" + key +
           "_ulps_max\" with filledcurves notitle fs transparent solid 0.15 noborder lc rgb \"" + look_of(m).colour +
           "\"";
}

std::string trials_plot_note(const comparison& c) {
    if (c.trial_rows.empty()) return "";
    return "each line: the mean error over " + std::to_string(c.trial_rows.size()) +
           " trials; its band: from the least to the largest";
}
