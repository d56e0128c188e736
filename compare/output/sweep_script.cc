/*
 * Builds the gnuplot script from top to bottom, after a look through the rows for the drawn
 * methods, the list length and the largest condition number. The key is laid out before anything
 * is written, since its height moves the plot's lower margin up. The bounds are computed here and
 * put into the script as the data block $bounds, while the points stay in the CSV, where gnuplot
 * finds them by column name. bound_column ties a method to its column of the block.
 */
#include "compare/output/sweep_script.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "compare/figures/error_bounds.h"
#include "compare/methods/pairwise_sum.h"
#include "compare/output/plot_style.h"
#include "compare/rows/row_figures.h"

namespace {

// The foot and the top of the error axis: errors of 0 are drawn at
// `zero_at`, errors between 0 and `smallest` at `smallest`, errors beyond
// `largest` (nothing right) at `largest`.
constexpr double zero_at = 1e-13;
// The tic labels in sweep_script spell out 1e-12 and 10, so they have to change together with
// these two limits.
constexpr double smallest = 1e-12;
constexpr double largest = 10;
constexpr int bound_samples_per_decade = 8;

// Method m's bound on |relative error| for `n` binary32 terms of condition
// number `condition` (sum |x| = condition, |sum x| = 1), rounded once; NaN
// where the analysis bounds nothing.
double relative_bound(std::size_t m, std::int64_t n, double condition, const method_parameters& parameters) {
    bound_operands x{n, magnitude_of(condition), ratio_of(1), pairwise_sum::rounding_depth(n)};
    x.block = parameters.block;
    const error_bound b = bound_by(method_table[m].bound, operands_of(m, x, number_format::fp32));
    // With |sum x| = 1 the absolute bound is also the relative one. An absent bound ends up as
    // "nan" in the data block, which the script declares as missing.
    return b ? to_binary64(*b) : std::nan("");
}

std::string number(double v) {
    // Spelled out here because printf may add a sign, and the text must match the script's missing
    // marker.
    if (std::isnan(v)) return "nan";
    char text[40];
    std::snprintf(text, sizeof text, "%.6g", v);
    return text;
}

constexpr int title_pixels = 40;
constexpr int left_pixels = 100;
constexpr int right_pixels = 30;
constexpr int axis_text_pixels = 50;
constexpr int note_pixels = 22;

}  // namespace

std::string sweep_script(const comparison& c, const output_options& o, const std::string& csv_path) {
    const int w = o.plot_width;
    const int h = o.plot_height;
    std::array<bool, method_count> drawn{};
    // Starting at 10 gives the axis at least one decade, even with no rows or only small or
    // infinite condition numbers.
    double most = 10;  // the largest condition number reached
    std::int64_t n = 0;
    for (const comparison_row& row : c.rows) {
        n = std::max(n, row.terms);
        const row_figures f = figures_of(row);
        if (std::isfinite(f.condition)) most = std::max(most, f.condition);
        for (std::size_t m = 0; m < method_count; ++m) drawn[m] = drawn[m] || (o.methods[m] && !std::isnan(f.error[m].relative));
    }
    // A largest condition number of 3e5 has the logarithm 5.48, so the axis runs 6 decades to 1e6
    // and the block gets 6 * 8 + 1 = 49 rows.
    const int decades = static_cast<int>(std::ceil(std::log10(most)));
    const plot_key key = lay_out_key(coinciding_groups(c, drawn), w - 20, c.format, c.methods.parameters);
    const int bottom = key.pixels + 4 + axis_text_pixels + note_pixels;

    std::string s = plot_terminal(o);
    s += "set datafile separator comma\n";
    s += "set datafile missing \"nan\"\n";
    // The bounds, sampled along the condition axis: a column for each
    // method the run summed (those summed only when asked for, where asked),
    // in the table's order, after the condition number.
    std::array<int, method_count> bound_column{};
    // Column 1 is the condition number, so the first method gets 2, and 0 means no column. The
    // loop that writes the rows skips the zeros and must keep the same order.
    int columns = 1;
    for (std::size_t m = 0; m < method_count; ++m) {
        if (!method_table[m].when_asked || c.methods.shown[m]) bound_column[m] = ++columns;
    }
    s += "$bounds << EOD\n";
    for (int i = 0; i <= decades * bound_samples_per_decade; ++i) {
        const double condition = std::pow(10.0, static_cast<double>(i) / bound_samples_per_decade);
        s += number(condition);
        for (std::size_t m = 0; m < method_count; ++m) {
            if (bound_column[m] == 0) continue;
            s += ',';
            s += number(relative_bound(m, n, condition, c.methods.parameters));
        }
        s += "\n";
    }
    s += "EOD\n";
    s += "set title " + gnuplot_quoted("Relative error against condition number: lists of " + std::to_string(n) +
                                       " binary32 values") + " noenhanced\n";
    s += "set lmargin at screen " + screen(left_pixels, w) + "\n";
    s += "set rmargin at screen " + screen(w - right_pixels, w) + "\n";
    s += "set tmargin at screen " + screen(h - title_pixels, h) + "\n";
    s += "set bmargin at screen " + screen(bottom, h) + "\n";
    s += "set logscale x 10\nset logscale y 10\n";
    s += "set xrange [1:1e" + std::to_string(decades) + "]\n";
    s += "set format x \"10^{%L}\"\n";
    s += "set xlabel 'condition number sum|x| / |sum x|' noenhanced offset 0,0.5\n";
    s += "set yrange [";
    s += number(zero_at / 2);
    s += ":";
    s += number(largest * 2);
    s += "]\n";
    std::string tics = "\"0\" ";
    tics += number(zero_at);
    tics += ", \"≤10^{-12}\" 1e-12";
    // Up to 10^-2: 10^0 would crowd the label of the top.
    for (int k = -10; k <= -2; k += 2) tics += ", \"10^{" + std::to_string(k) + "}\" 1e" + std::to_string(k);
    s += "set ytics (" + tics + ", \"≥10\" 10)\n";
    s += "set ylabel '|relative error|' noenhanced\n";
    s += "set grid\nunset key\n";
    // A logarithmic axis has no place for 0, so the script maps the errors itself: 0 goes to
    // 1e-13, 3e-15 to 1e-12 and 50 to 10.
    s += "clamp(r) = r == 0 ? " + number(zero_at) + " : (r < " + number(smallest) + " ? " + number(smallest) +
         " : (r > " + number(largest) + " ? " + number(largest) + " : r))\n";
    s += "set label 1 " +
         gnuplot_quoted("points: each list's error; lines: the bounds for n = " + std::to_string(n) +
                        " (Kahan's: first order)") +
         " at screen " + screen(10, w) + ", screen " + screen(key.pixels + 4 + note_pixels / 2.0, h) +
         " noenhanced\n";
    s += draw_key(key, o, key.pixels + 4);
    std::string plots;
    // gnuplot draws in the order of the list, so the lines come first and the points lie on top. A
    // group shows the bound of its first method only.
    for (const std::vector<std::size_t>& g : key.groups) {
        const std::size_t m = g[0];
        const method_look l = look_of(m);
        plots += std::string(plots.empty() ? "plot " : ", \\\n     ") + "$bounds using 1:" + std::to_string(bound_column[m]) +
                 " with lines notitle lc rgb \"" + l.colour + "\" dt " + l.dash + " lw 1.5";
    }
    for (const std::vector<std::size_t>& g : key.groups) {
        const std::size_t m = g[0];
        const method_look l = look_of(m);
        plots += std::string(plots.empty() ? "plot " : ", \\\n     ") + gnuplot_quoted(csv_path) +
                 " using \"condition_number\":(clamp(abs(column(\"" + method_table[m].key +
                 "_relative\")))) with points notitle lc rgb \"" + l.colour + "\" pt " + std::to_string(l.point) +
                 " ps " + point_size(l.point);
    }
    // gnuplot draws nothing without a plot command, so a constant takes its place when no method
    // is drawn.
    if (plots.empty()) plots = "plot 1 notitle lc rgb \"gray\"";
    return s + plots + "\n";
}
