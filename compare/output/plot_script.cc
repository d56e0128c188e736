#include "compare/output/plot_script.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "compare/methods/method.h"
#include "compare/rows/row_figures.h"

namespace {

// About this many pixels between labels on the error axis.
constexpr int pixels_per_label = 40;

struct plot_extent {
    std::vector<bool> drawn = std::vector<bool>(method_count, false);  // some finite error to show
    double largest_error = 0;  // the largest finite |error| of a drawn method
    std::int64_t fewest_terms = 0;
    std::int64_t most_terms = 0;
};

plot_extent extent_of(const comparison& c) {
    plot_extent e;
    for (const comparison_row& row : c.rows) {
        if (row.terms <= 0) continue;  // nothing to place on a logarithmic axis
        e.fewest_terms = e.fewest_terms == 0 ? row.terms : std::min(e.fewest_terms, row.terms);
        e.most_terms = std::max(e.most_terms, row.terms);
        const row_figures f = figures_of(row);
        for (std::size_t m = 0; m < method_count; ++m) {
            if (!std::isfinite(f.error[m].ulps)) continue;
            e.drawn[m] = true;
            e.largest_error = std::max(e.largest_error, std::fabs(f.error[m].ulps));
        }
    }
    return e;
}

std::string power_label(int k, bool negative) {
    std::string label = negative ? "-" : "";
    if (k == 0) return label + "1";
    if (k == 1) return label + "10";
    return label + "10^{" + std::to_string(k) + "}";
}

std::string power_value(int k, bool negative) { return std::string(negative ? "-" : "") + "1e" + std::to_string(k); }

// The error axis: symmetric around 0, up to the next power of ten above the
// largest error, labelled at 0 and at powers of ten on both sides.
std::string error_axis(double largest_error, int height) {
    const int top = largest_error <= 1 ? 0 : static_cast<int>(std::ceil(std::log10(largest_error)));
    // Powers labelled on either side of 0, so that the labels stay apart.
    const int labels = std::max(2, height / pixels_per_label / 2 - 2);
    const int step = std::max(1, (top + labels - 1) / labels);
    std::string tics = "\"0\" 0";
    for (int k = 0; k <= top; k += step) {
        for (const bool negative : {false, true}) tics += ", \"" + power_label(k, negative) + "\" " + power_value(k, negative);
    }
    const std::string range = "2e" + std::to_string(top);
    return "set nonlinear y via asinh(y) inverse sinh(y)\n"
           "set yrange [-" + range + ":" + range + "]\n"
           "set ytics (" + tics + ")\n";
}

std::string terms_axis(const plot_extent& e) {
    std::string out = "set logscale x 10\nset format x \"10^{%L}\"\n";
    if (e.most_terms == 0) return out + "set xrange [1:10]\n";
    // A decade of room on either side of a single count, half a decade
    // around several.
    const double margin = e.fewest_terms == e.most_terms ? 10 : std::sqrt(10.0);
    char range[96];
    std::snprintf(range, sizeof range, "set xrange [%.6g:%.6g]\n", static_cast<double>(e.fewest_terms) / margin,
                  static_cast<double>(e.most_terms) * margin);
    return out + range;
}

std::string terminal(const output_options& o) {
    const std::string size = " size " + std::to_string(o.plot_width) + "," + std::to_string(o.plot_height);
    if (o.plot == plot_format::png) return "set terminal pngcairo" + size + " font \"sans,11\" background \"white\"\n";
    return "set terminal svg" + size + " font \"sans,12\" background \"white\"\n";
}

// Colours told apart also by most colour-blind readers (Okabe and Ito),
// a point type each, sumerr's compensated sum broad enough to show beneath
// the methods that reach the same values, and the reference black and dashed.
std::string line_style(method m) {
    static constexpr const char* colour[method_count] = {"#D55E00", "#0072B2", "#009E73", "#E69F00",
                                                         "#CC79A7", "#56B4E9", "#7F7F7F", "#000000"};
    const std::size_t i = index_of(m);
    std::string style = std::string(" lc rgb \"") + colour[i] + "\" pt " + std::to_string(i + 1);
    if (m == method::compensated) return style + " lw 4";
    if (m == method::rounded_exact) return style + " lw 1.5 dt 2";
    return style + " lw 1.5";
}

}  // namespace

std::string gnuplot_quoted(const std::string& text) {
    std::string out = "'";
    for (const char ch : text) {
        out += ch;
        if (ch == '\'') out += '\'';
    }
    return out + "'";
}

std::string plot_script(const comparison& c, const output_options& options, const std::string& csv_path) {
    const plot_extent e = extent_of(c);
    std::string s = terminal(options);
    s += "set output " + gnuplot_quoted(options.plot_file) + "\n";
    s += "set encoding utf8\n";
    s += "set datafile separator comma\n";
    s += "set datafile missing \"nan\"\n";
    s += "set title " + gnuplot_quoted(std::string("Errors of the summation methods: ") + series_title(c.mode)) + " noenhanced\n";
    s += "set xlabel 'number of terms' noenhanced\n";
    s += "set ylabel 'error in binary32 ulps of the exact sum' noenhanced\n";
    s += terms_axis(e);
    s += error_axis(e.largest_error, options.plot_height);
    s += "set grid\n";
    s += "set key outside below center horizontal noenhanced\n";
    s += "set style data linespoints\n";

    std::string left_out;
    std::string plots;
    for (std::size_t m = 0; m < method_count; ++m) {
        if (!options.methods[m]) continue;  // left out by --methods
        if (!e.drawn[m]) {
            left_out += std::string(left_out.empty() ? "" : ", ") + method_name[m].label;
            continue;
        }
        plots += std::string(plots.empty() ? "plot " : ", \\\n     ") + gnuplot_quoted(csv_path) + " using \"terms\":\"" +
                 method_name[m].key + "_ulps\" title " + gnuplot_quoted(method_name[m].label) +
                 line_style(static_cast<method>(m));
    }
    if (!left_out.empty()) {
        s += "set label 1 " + gnuplot_quoted("no finite error to draw: " + left_out) +
             " at graph 0.01, graph 0.03 noenhanced\n";
    }
    // With nothing to draw, the frame alone: the line of no error, without a key entry.
    if (plots.empty()) plots = "plot 0 notitle lc rgb \"gray\"";
    return s + plots + "\n";
}
