#include "compare/output/plot_script.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

#include "base/decade.h"
#include "compare/methods/zero_series_terms.h"
#include "compare/output/number_text.h"
#include "compare/output/plot_style.h"
#include "compare/output/sweep_script.h"
#include "compare/output/trials_plot.h"
#include "compare/rows/row_figures.h"
#include "compare/rows/trials.h"

namespace {

// About this many pixels between labels on the error axis.
constexpr int pixels_per_label = 30;
// The close-up panel's reach: the good methods' errors, around one ulp.
constexpr int close_up_ulps = 4;

struct plot_extent {
    std::array<bool, method_count> drawn{};  // shown, with some finite error
    double largest_error = 0;  // the largest finite |error| of a drawn method
    std::int64_t fewest_terms = 0;
    std::int64_t most_terms = 0;
};

// With trials, a method's line is its mean error and its band reaches from
// the least error to the largest: the axis holds both ends.
plot_extent extent_of(const comparison& c, const std::array<bool, method_count>& shown) {
    plot_extent e;
    const std::vector<row_trials> trials = trial_figures_of(c);
    for (std::size_t k = 0; k < c.rows.size(); ++k) {
        const comparison_row& row = c.rows[k];
        if (row.terms <= 0) continue;  // nothing to place on a logarithmic axis
        e.fewest_terms = e.fewest_terms == 0 ? row.terms : std::min(e.fewest_terms, row.terms);
        e.most_terms = std::max(e.most_terms, row.terms);
        const row_figures f = figures_of(row);
        for (std::size_t m = 0; m < method_count; ++m) {
            const double line = trials.empty() ? f.error[m].ulps : trials[k].of[m].ulps.mean;
            if (!shown[m] || !std::isfinite(line)) continue;
            e.drawn[m] = true;
            e.largest_error = std::max(e.largest_error, std::fabs(line));
            if (trials.empty()) continue;
            for (const double end : {trials[k].of[m].ulps.min, trials[k].of[m].ulps.max})
                if (std::isfinite(end)) e.largest_error = std::max(e.largest_error, std::fabs(end));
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

// The power of ten above the largest error (0 for errors up to 1 ulp); the
// error axis reaches to twice it.
int error_axis_top(double largest_error) {
    return largest_error <= 1 ? 0 : static_cast<int>(std::ceil(std::log10(largest_error)));
}

// The error axis `axis` (x or y), `pixels` long: symmetric around 0, up to
// the next power of ten above the largest error, on an asinh scale (near 0
// linear, beyond about 1 ulp logarithmic on both sides), labelled at 0 and
// at powers of ten on both sides (+-1 only where the range is narrow).
std::string error_axis(char axis, double largest_error, int pixels) {
    const int top = error_axis_top(largest_error);
    // Powers labelled on either side of 0, so that the labels stay apart.
    const int labels = std::max(1, pixels / pixels_per_label / 2);
    const int step = std::max(1, (top + labels - 1) / labels);
    std::string tics = "\"0\" 0";
    // Down from the top; on a wide range +-1 would crowd 0 and is left out.
    for (int k = top; k >= (top >= 3 ? 1 : 0); k -= step) {
        for (const bool negative : {false, true}) tics += ", \"" + power_label(k, negative) + "\" " + power_value(k, negative);
    }
    const std::string range = "2e" + std::to_string(top);
    const std::string a(1, axis);
    return "set nonlinear " + a + " via asinh(" + a + ") inverse sinh(" + a + ")\n"
           "set " + a + "range [-" + range + ":" + range + "]\n"
           "set " + a + "tics (" + tics + ")\n";
}

// The reach of the terms axis: a decade of room on either side of a single
// count, half a decade around several; 1 to 10 without any.
std::pair<double, double> terms_range(const plot_extent& e) {
    if (e.most_terms == 0) return {1, 10};
    const double margin = e.fewest_terms == e.most_terms ? 10 : std::sqrt(10.0);
    return {static_cast<double>(e.fewest_terms) / margin, static_cast<double>(e.most_terms) * margin};
}

// The counts' axis of a list's evenly spaced prefixes is linear, from 0 to
// the list's count, its labels written as gnuplot writes numbers (1x10^6);
// every other is logarithmic.
bool linear_counts(const comparison& c) { return c.mode == run_mode::data_list && c.prefixes.points != 0; }

std::string terms_format(const comparison& c) { return linear_counts(c) ? "% h" : "10^{%L}"; }

std::string terms_axis(const comparison& c, const plot_extent& e) {
    if (linear_counts(c)) return "set format x \"% h\"\nset xrange [0:" + std::to_string(e.most_terms) + "]\n";
    std::string out = "set logscale x 10\nset format x \"10^{%L}\"\n";
    if (e.most_terms == 0) return out + "set xrange [1:10]\n";
    const auto [low, high] = terms_range(e);
    char range[96];
    std::snprintf(range, sizeof range, "set xrange [%.6g:%.6g]\n", low, high);
    return out + range;
}

// A dashed grey line across both panels at the count `at` (arrow `arrow`,
// which every panel keeps), and `words` in label `label` beside it, on the
// side of the line with more of the frame's `frame_pixels`, broken into two
// lines at `break_at` where one does not fit there. The words hold no quote
// or backslash.
std::string count_mark(std::int64_t at_count, const std::string& words, std::size_t break_at, int arrow, int label,
                       const plot_extent& e, int frame_pixels) {
    const auto [low, high] = terms_range(e);
    const double place = std::log(static_cast<double>(at_count) / low) / std::log(high / low);
    const bool right_half = place > 0.5;
    const double room = (right_half ? place : 1 - place) * frame_pixels;
    const std::string at = std::to_string(at_count);
    const bool fits = static_cast<double>(words.size() + 2) * char_pixels <= room;
    const std::string shown = fits ? words : words.substr(0, break_at) + "\\n" + words.substr(break_at + 1);
    return "set arrow " + std::to_string(arrow) + " from " + at + ", graph 0 to " + at +
           ", graph 1 nohead front dt 2 lw 1.5 lc rgb \"#555555\"\n" + "set label " + std::to_string(label) + " \"" +
           shown + "\" at " + at + ", graph " + (label == 3 ? "0.93 " : label == 4 ? "0.85 " : "0.77 ") +
           (right_half ? "right offset char -0.7,0" : "left offset char 0.7,0") + " front tc rgb \"#555555\" noenhanced\n";
}

// Where a series' terms become 0 in the format (binary16: from 65520 on)
// within the rows drawn (label 3); "" where no term drawn is 0.
std::string zero_terms_mark(const comparison& c, const plot_extent& e, int frame_pixels) {
    if (c.mode == run_mode::data_list) return "";
    const series_terms_end end = series_terms_end_of(c.terms_policy());
    if (e.most_terms < end.first) return "";
    const std::string what = end.why == series_term_end::no_number ? "every term is nan" : "every term is 0";
    const std::string words = what + " from term " + std::to_string(end.first) + " on";
    return count_mark(end.first, words, what.size(), 1, 3, e, frame_pixels);
}

// Where the ordinary sum stops, with --until-it-stops, when it stops within
// the terms axis (label 4); and where the exact sum is no longer formed and
// the errors are against the series' value (label 5).
std::string stop_mark(const comparison& c, const plot_extent& e, int frame_pixels) {
    if (!c.stop.asked || !c.stop.stops || e.most_terms == 0) return "";
    const auto [low, high] = terms_range(e);
    if (static_cast<double>(c.stop.last_change) < low || static_cast<double>(c.stop.last_change) > high) return "";
    const std::string words = "ordinary sum stops after term " + std::to_string(c.stop.last_change);
    return count_mark(c.stop.last_change, words, std::string("ordinary sum stops").size(), 2, 4, e, frame_pixels);
}
std::string beyond_mark(const comparison& c, const plot_extent& e, int frame_pixels) {
    for (const comparison_row& row : c.rows) {
        if (row.exact_formed) continue;
        const char* name = c.mode == run_mode::alternating ? "A_n" : "H_n";
        const std::string beyond = "beyond 10^" + std::to_string(decade_of(row.computed_to)) + " terms:";
        const std::string words = beyond + " errors against " + name + " (no exact sum)";
        return count_mark(row.computed_to, words, beyond.size(), 3, 5, e, frame_pixels);
    }
    return "";
}

std::string left_out_of(const plot_extent& e, const output_options& options, const comparison& c) {
    std::string left_out;
    for (std::size_t m = 0; m < method_count; ++m) {
        if (options.methods[m] && !e.drawn[m])
            left_out += std::string(left_out.empty() ? "" : ", ") + method_label(m, c.format, c.methods.parameters);
    }
    return left_out;
}

// The note on the methods left out, in the lower left corner of a frame
// `columns` characters wide: broken after a comma into lines that fit (every
// method of a list of no values would run out of the frame on one line), the
// last line where a single one stands. The names hold no quote or
// backslash, which the string in double quotes would take apart.
std::string left_out_label(const std::string& left_out, int columns) {
    const std::string text = "no finite error to draw: " + left_out;
    std::string lines;
    int breaks = 0;
    std::size_t line_start = 0;
    std::size_t last_break = std::string::npos;  // after the last ", " on this line
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i - line_start >= static_cast<std::size_t>(columns) && last_break != std::string::npos) {
            lines += text.substr(line_start, last_break - line_start - 1) + "\\n";
            ++breaks;
            line_start = last_break;
            last_break = std::string::npos;
        }
        if (text[i] == ',' && i + 1 < text.size() && text[i + 1] == ' ') last_break = i + 2;
    }
    lines += text.substr(line_start);
    return "set label 1 \"" + lines + "\" at graph 0.01, graph 0.03 offset 0," + std::to_string(breaks) + " noenhanced\n";
}

// The texts that name the format. binary32's plots keep the texts they
// always had; another format's name goes into the title and onto every error
// axis. A series panel's axis text runs along a short side (some 120 pixels
// in the smallest plot), so the name takes a line of its own there.
// (The title is shorter there, so that the longest, the alternating series
// in binary64, stays inside the smallest plot.)
// Outside round to nearest the title says the mode as --rounding names it.
std::string plot_title(const comparison& c, const std::string& what) {
    const bool nearest = c.rounding == rounding_mode::nearest_even;
    const std::string mode = nearest ? "" : std::string(", ") + name_of(c.rounding);
    if (c.terms_format)
        return std::string("Errors in ") + traits_of(c.format).name + mode + " of " + traits_of(*c.terms_format).name +
               " terms: " + what;
    if (c.format == number_format::fp32 && nearest) return "Errors of the summation methods: " + what;
    return std::string("Summation errors in ") + traits_of(c.format).name + mode + ": " + what;
}

std::string panel_label(const comparison& c, const char* binary32_text, const std::string& first_line,
                        const std::string& second_line) {
    if (c.format == number_format::fp32) return std::string("set ylabel '") + binary32_text + "' noenhanced\n";
    return "set ylabel \"" + first_line + "\\n" + second_line + "\" noenhanced\n";
}

std::string ulps_of(const comparison& c) { return std::string(traits_of(c.format).name) + " ulps"; }

// Pixels of the layout: the title above, the axis texts and the key below.
constexpr int title_pixels = 40;
constexpr int left_pixels = 100;
constexpr int right_pixels = 30;
constexpr int axis_text_pixels = 50;  // the tic labels and label of the terms axis
constexpr int panel_gap_pixels = 16;
constexpr int note_pixels = 20;

// A prefix's point on every line, or on one in `every` where there are
// many rows: about this many points a line at most, so that they stay apart.
constexpr std::size_t points_per_line = 20;

std::string point_interval(const comparison& c) {
    if (c.rows.size() <= points_per_line) return "";
    return " pi " + std::to_string((c.rows.size() + points_per_line - 1) / points_per_line);
}

// Every shown method's error against the number of terms, in two panels
// sharing the terms axis: all errors on the asinh scale above, a close-up of
// |error| <= 4 ulps on a linear scale below, where the good methods differ.
// A list's prefixes (--prefixes) are drawn so, against the number of values.
std::string series_script(const comparison& c, const output_options& o, const std::string& csv_path,
                          const plot_extent& e) {
    const bool list = c.mode == run_mode::data_list;
    const int w = o.plot_width;
    const int h = o.plot_height;
    const plot_key key = lay_out_key(coinciding_groups(c, e.drawn), w - 20, c.format, c.methods.parameters);
    const std::string left_out = left_out_of(e, o, c);
    const std::string trials_note = trials_plot_note(c);
    const int key_pixels = key.pixels + 4;
    const int bottom = key_pixels + axis_text_pixels + (left_out.empty() ? 0 : note_pixels) +
                       (trials_note.empty() ? 0 : note_pixels);
    const int panels = h - title_pixels - panel_gap_pixels - bottom;
    const int upper = panels * 11 / 20;
    const int lower = panels - upper;

    std::string s = plot_terminal(o);
    s += "set datafile separator comma\n";
    s += "set datafile missing \"nan\"\n";
    const std::string what = list ? "prefixes of a data list of " + std::to_string(e.most_terms) + " values"
                                  : std::string(series_title(c.mode));
    s += "set multiplot title " + gnuplot_quoted(plot_title(c, what)) + " noenhanced\n";
    s += "set lmargin at screen " + screen(left_pixels, w) + "\n";
    s += "set rmargin at screen " + screen(w - right_pixels, w) + "\n";
    s += "set grid\n";
    s += "unset key\n";
    s += "set style data linespoints\n";
    s += terms_axis(c, e);
    const std::string zero_terms = zero_terms_mark(c, e, w - left_pixels - right_pixels);
    s += zero_terms;
    const std::string marks = stop_mark(c, e, w - left_pixels - right_pixels) + beyond_mark(c, e, w - left_pixels - right_pixels);
    s += marks;

    std::string plots;
    // With trials the bands first, every line over them.
    for (const std::vector<std::size_t>& g : key.groups) {
        if (!c.trial_rows.empty()) plots += std::string(plots.empty() ? "plot " : ", \\\n     ") + trial_band(csv_path, g[0], c.methods.parameters);
    }
    for (const std::vector<std::size_t>& g : key.groups) {
        plots += std::string(plots.empty() ? "plot " : ", \\\n     ") + gnuplot_quoted(csv_path) + " using \"terms\":\"" +
                 method_key(g[0], c.methods.parameters) + "_ulps\" notitle" + line_properties(g[0]) + point_interval(c);
    }
    // With nothing to draw, the frame alone: the line of no error, without a key entry.
    if (plots.empty()) plots = "plot 0 notitle lc rgb \"gray\"";

    // Above: every error, no key, the terms axis unlabelled (it is below).
    s += "set tmargin at screen " + screen(h - title_pixels, h) + "\n";
    s += "set bmargin at screen " + screen(bottom + lower + panel_gap_pixels, h) + "\n";
    s += "set format x ''\nunset xlabel\n";
    s += panel_label(c, "ulps (asinh scale)", ulps_of(c), "(asinh scale)");
    s += error_axis('y', e.largest_error, upper);
    s += plots + "\n";

    // Below: the close-up, with the key under it.
    s += "set tmargin at screen " + screen(bottom + lower, h) + "\n";
    s += "set bmargin at screen " + screen(bottom, h) + "\n";
    s += "set format x \"" + terms_format(c) + "\"\n";
    s += std::string("set xlabel 'number of ") + (list ? "values" : "terms") + "' noenhanced offset 0,0.5\n";
    if (!zero_terms.empty()) s += "unset label 3\n";  // the lines alone in the close-up
    if (!marks.empty()) s += "unset label 4\nunset label 5\n";
    s += "unset nonlinear y\n";
    s += "set yrange [-" + std::to_string(close_up_ulps) + ":" + std::to_string(close_up_ulps) + "]\n";
    s += std::string("set ytics ") + (lower < 150 ? "2" : "1") + "\n";
    s += panel_label(c, "close-up, ulps (linear)", "close-up (linear),", ulps_of(c));
    s += draw_key(key, o, key_pixels);
    if (!left_out.empty()) {
        s += "set label 1 " + gnuplot_quoted("no finite error to draw: " + left_out) + " at screen " +
             screen(10, w) + ", screen " + screen(key_pixels + 6, h) + " noenhanced\n";
    }
    if (!trials_note.empty()) {
        s += "set label 6 " + gnuplot_quoted(trials_note) + " at screen " + screen(10, w) + ", screen " +
             screen(key_pixels + 6 + (left_out.empty() ? 0 : note_pixels), h) + " noenhanced\n";
    }
    s += plots + "\n";
    s += "unset multiplot\n";
    return s;
}

// The error axis of a list's bars: its pixels, and how far each side reaches.
constexpr int bars_axis_margin_pixels = 260;  // the names on the left, a little room on the right
double bars_axis_reach(double largest_error) { return 2 * std::pow(10.0, error_axis_top(largest_error)); }

// Whether a bar's error, written after the end of a bar reaching to `ulps`,
// stays inside the frame. The axis is asinh-scaled and symmetric: 0 at the
// middle, the reach at either end.
bool fits_after_bar(double ulps, const std::string& text, double reach, int width) {
    if (ulps <= 0) return true;  // written right of 0
    const double half = (width - bars_axis_margin_pixels) / 2.0;
    const double end = std::asinh(ulps) / std::asinh(reach) * half;
    return half - end >= static_cast<double>(text.size() + 2) * char_pixels;
}

// A data list: one bar per shown method, lying along the error axis (asinh,
// as for a series) from 0 to its error, ended by the method's point, with the
// method's name beside it and the error written out: errors under one ulp
// stay readable as text. An error that would run out of the frame after its
// bar is written left of 0 instead, where a bar to the right leaves room.
// With trials, a bar reaches to the method's mean error, a line across it
// from the least error to the largest, and the text says all three, right of
// the line's end.
std::string list_script(const comparison& c, const output_options& o, const plot_extent& e) {
    const row_figures f = figures_of(c.rows[0]);
    const std::vector<row_trials> trials = trial_figures_of(c);
    const double reach = bars_axis_reach(e.largest_error);
    std::string data = "$bars << EOD\n";
    std::string moved;  // the errors written left of 0
    std::string names;
    std::string bars;
    int position = 0;
    int shown = 0;
    for (std::size_t m = 0; m < method_count; ++m) shown += e.drawn[m] ? 1 : 0;
    for (std::size_t m = 0; m < method_count; ++m) {
        if (!e.drawn[m]) continue;
        const double ulps = trials.empty() ? f.error[m].ulps : trials[0].of[m].ulps.mean;
        const int y = shown - position;  // the first method on top
        std::string text = ulps_text(ulps, true);
        double end = ulps;  // where the text begins
        std::string spread;  // with trials, the least and the largest error
        if (!trials.empty()) {
            const trial_statistics& t = trials[0].of[m].ulps;
            text += " (" + ulps_text(t.min, true) + " to " + ulps_text(t.max, true) + ")";
            end = std::isfinite(t.max) ? t.max : ulps;
            spread = " " + real_text(t.min, 17) + " " + real_text(end, 17);
        }
        const bool fits = fits_after_bar(end, text, reach, o.plot_width);
        data += std::to_string(y) + " " + real_text(ulps, 17) + " \"" + (fits ? text : "") + "\"" + spread + "\n";
        if (!fits) moved += std::to_string(y) + " \"" + text + "\"\n";
        names += std::string(names.empty() ? "" : ", ") + gnuplot_quoted(method_label(m, c.format, c.methods.parameters)) + " " + std::to_string(y);
        const method_look l = look_of(m);
        bars += std::string(bars.empty() ? "plot " : ", \\\n     ") + "$bars every ::" + std::to_string(position) +
                "::" + std::to_string(position) + " using (0):1:(0):2:($1-0.35):($1+0.35) with boxxyerror notitle" +
                " fs solid 0.55 border lc rgb \"" + l.colour + "\" lc rgb \"" + l.colour + "\", \\\n     $bars every ::" +
                std::to_string(position) + "::" + std::to_string(position) + " using 2:1 with points notitle" +
                " lc rgb \"" + l.colour + "\" pt " + l.point + " ps " + point_size(l.point);
        if (!trials.empty())
            bars += ", \\\n     $bars every ::" + std::to_string(position) + "::" + std::to_string(position) +
                    " using 2:1:4:5 with xerrorbars notitle lc rgb \"" + l.colour + "\" pt 7 ps 0 lw 2";
        ++position;
    }
    data += "EOD\n";
    if (!moved.empty()) data += "$moved << EOD\n" + moved + "EOD\n";
    std::string s = plot_terminal(o);
    s += data;
    // The title centred on the whole plot, not on the frame beside the names.
    s += "set label 2 " + gnuplot_quoted(plot_title(c, "data list of " + std::to_string(c.rows[0].terms) + " values")) +
         " at screen 0.5, screen " + screen(o.plot_height - 20, o.plot_height) + " center noenhanced\n";
    s += "set tmargin at screen " + screen(o.plot_height - 40, o.plot_height) + "\n";
    s += "set xlabel " + gnuplot_quoted("error in " + ulps_of(c) + " of the exact sum (asinh scale)") + " noenhanced\n";
    s += error_axis('x', e.largest_error, o.plot_width - bars_axis_margin_pixels);
    s += "set yrange [0.4:" + std::to_string(shown) + ".6]\n";
    s += "set ytics (" + names + ") noenhanced\n";
    s += "set grid xtics\n";
    s += "set lmargin 30\n";
    s += "unset key\n";
    const std::string left_out = left_out_of(e, o, c);
    if (!left_out.empty()) s += left_out_label(left_out, (o.plot_width - bars_axis_margin_pixels) / char_pixels);
    // Each bar's error beside it, right of its end or, for a bar to the left,
    // right of 0, clear of the names.
    const char* end = trials.empty() ? "$2" : "$5";
    s += bars + ", \\\n     $bars using (" + end + " >= 0 ? " + end + " : 0):1:3 with labels left offset char 1.5,0 notitle";
    if (!moved.empty()) s += ", \\\n     $moved using (0):1:2 with labels right offset char -1.5,0 notitle";
    return s + "\n";
}

}  // namespace

std::string plot_script(const comparison& c, const output_options& options, const std::string& csv_path) {
    if (options.condition_sweep) return sweep_script(c, options, csv_path);
    const plot_extent e = extent_of(c, options.methods);
    const bool anything = std::find(e.drawn.begin(), e.drawn.end(), true) != e.drawn.end();
    // A list's prefixes are lines against the count, as a series' decades;
    // the list alone, bars.
    if (c.mode != run_mode::data_list || c.prefixes.asked) return series_script(c, options, csv_path, e);
    if (c.rows.size() == 1 && anything) return list_script(c, options, e);

    // A list with nothing to draw: the frame, naming what is left out.
    std::string s = plot_terminal(options);
    s += "set title " + gnuplot_quoted(plot_title(c, series_title(c.mode))) + " noenhanced\n";
    s += "set xlabel 'number of terms' noenhanced\n";
    s += "set ylabel " + gnuplot_quoted("error in " + ulps_of(c) + " of the exact sum") + " noenhanced\n";
    s += terms_axis(c, e);
    s += error_axis('y', e.largest_error, options.plot_height);
    s += "set grid\n";
    s += "set key outside below center horizontal noenhanced\n";
    const std::string left_out = left_out_of(e, options, c);
    if (!left_out.empty()) s += left_out_label(left_out, (options.plot_width - 140) / char_pixels);
    return s + "plot 0 notitle lc rgb \"gray\"\n";
}
