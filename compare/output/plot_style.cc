/*
 * Turns the methods' looks and names into pieces of gnuplot text that a script appends in order.
 * coinciding_groups decides which methods share one entry, lay_out_key then fixes the columns, the
 * broken names and the height, and draw_key writes the result as arrows and labels. Layout and
 * drawing are separate steps because a script needs the key's height for its lower margin before
 * it can place the key. Nothing is kept between calls: the plot_key carries the layout from one
 * step to the next.
 */
#include "compare/output/plot_style.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace {

constexpr int sample_pixels = 44;  // the sample of the line
constexpr int text_gap_pixels = 8;
// Both the height in lay_out_key and the steps down in draw_key count in this unit, so the key
// fills the band reserved for it.
constexpr int key_line_pixels = 18;
constexpr int key_pad_pixels = 16;   // between the columns

// Two methods' values, held in binary64 in every format (a binary64 sum
// narrowed to binary32 here would make near values coincide).
bool same_value(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

}  // namespace

std::string gnuplot_quoted(const std::string& text) {
    std::string out = "'";
    for (const char ch : text) {
        out += ch;
        if (ch == '\'') out += '\'';
    }
    return out + "'";
}

std::string plot_terminal(const output_options& o) {
    const std::string size = " size " + std::to_string(o.plot_width) + "," + std::to_string(o.plot_height);
    std::string s = o.plot == plot_format::png
                        ? "set terminal pngcairo" + size + " font \"sans,11\" background \"white\"\n"
                        : "set terminal svg" + size + " font \"sans,12\" background \"white\"\n";
    s += "set output " + gnuplot_quoted(o.plot_file) + "\n";
    s += "set encoding utf8\n";
    return s;
}

std::string point_size(int point) {
    // Open shapes a little larger than filled ones, so that a filled point on
    // the same spot shows inside an open one.
    return point == 4 || point == 6 || point == 12 ? "1.7" : "1.2";
}

std::string line_properties(std::size_t m) {
    const method_look& l = look_of(m);
    return std::string(" lc rgb \"") + l.colour + "\" dt " + l.dash + " pt " + std::to_string(l.point) + " ps " +
           point_size(l.point) + " lw 2";
}

std::vector<std::vector<std::size_t>> coinciding_groups(const comparison& c, const std::array<bool, method_count>& drawn) {
    std::vector<std::vector<std::size_t>> groups;
    for (std::size_t m = 0; m < method_count; ++m) {
        if (!drawn[m]) continue;
        bool placed = false;
        for (std::vector<std::size_t>& g : groups) {
            // Comparing with the group's first method is enough, since same_value is transitive:
            // NaN matches NaN and -0 matches 0. Without rows every drawn method lands in one
            // group.
            const bool same = std::all_of(c.rows.begin(), c.rows.end(), [&](const comparison_row& row) {
                return same_value(row.value[g[0]], row.value[m]);
            });
            if (same) {
                g.push_back(m);
                placed = true;
                break;
            }
        }
        if (!placed) groups.push_back({m});
    }
    return groups;
}


std::vector<std::string> group_title(const std::vector<std::size_t>& g, std::size_t columns, number_format format,
                                     const method_parameters& parameters) {
    std::vector<std::string> lines{""};
    for (std::size_t i = 0; i < g.size(); ++i) {
        std::string piece = method_label(g[i], format, parameters) + (i + 1 < g.size() ? " =" : "");
        // The "=" stays with the name before it and counts towards the width. In 10 columns "abcde
        // =" and "fgh" need 7 + 1 + 3 = 11 and break; a single name longer than the line is left
        // whole.
        if (!lines.back().empty() && lines.back().size() + 1 + piece.size() > columns) lines.emplace_back();
        lines.back() += (lines.back().empty() ? "" : " ") + piece;
    }
    return lines;
}

plot_key lay_out_key(const std::vector<std::vector<std::size_t>>& groups, int width, number_format format,
                     const method_parameters& parameters) {
    plot_key key;
    key.groups = groups;
    std::size_t widest = 0;
    for (const auto& g : groups) {
        for (const std::string& line : group_title(g, 64, format, parameters)) widest = std::max(widest, line.size());
    }
    // The pass at 64 characters gives the width an entry would like. A widest line of 30 makes 30
    // * 8 + 44 + 8 + 16 = 308 pixels, so a band of 780 holds 2 columns, each with (390 - 68) / 8 =
    // 40 characters of text.
    const int entry = static_cast<int>(widest) * char_pixels + sample_pixels + text_gap_pixels + key_pad_pixels;
    // At least 1, also without groups or in a band narrower than an entry, because the next line
    // divides by it.
    key.columns = std::max(1, std::min(static_cast<int>(groups.size()), width / std::max(1, entry)));
    const int text_pixels = width / key.columns - sample_pixels - text_gap_pixels - key_pad_pixels;
    // The minimum is applied while the number is still an int: in a narrow band text_pixels can be
    // negative and would become huge as a size_t.
    const auto columns = static_cast<std::size_t>(std::max(12, text_pixels / char_pixels));
    for (const auto& g : groups) key.titles.push_back(group_title(g, columns, format, parameters));
    // Each row of entries as tall as its tallest entry.
    int lines = 0;
    for (std::size_t first = 0; first < groups.size(); first += static_cast<std::size_t>(key.columns)) {
        std::size_t tallest = 1;
        for (std::size_t i = first; i < std::min(groups.size(), first + key.columns); ++i)
            tallest = std::max(tallest, key.titles[i].size());
        // Titles of 1, 3 and 1 lines in 2 columns take 3 + 1 = 4 lines, thus 4 * 18 + 6 = 78
        // pixels.
        lines += static_cast<int>(tallest);
    }
    key.pixels = lines * key_line_pixels + 6;
    return key;
}

std::string draw_key(const plot_key& key, const output_options& o, int top) {
    const int w = o.plot_width;
    const int h = o.plot_height;
    // The columns as wide as the widest entry, centred.
    std::size_t widest = 0;
    for (const auto& t : key.titles) {
        for (const std::string& line : t) widest = std::max(widest, line.size());
    }
    const int column = static_cast<int>(widest) * char_pixels + sample_pixels + text_gap_pixels + key_pad_pixels;
    const int left = std::max(4, (w - column * key.columns) / 2);
    std::string s;
    // Tags from 100 up leave the low ones to the scripts, such as label 1 of the sweep.
    int tag = 100;
    int row_top = top;
    for (std::size_t first = 0; first < key.groups.size(); first += static_cast<std::size_t>(key.columns)) {
        std::size_t tallest = 1;
        for (std::size_t i = first; i < std::min(key.groups.size(), first + key.columns); ++i) {
            const std::size_t m = key.groups[i][0];
            const int x = left + static_cast<int>(i - first) * column;
            // Screen coordinates grow upward from the foot, so going down the key subtracts; this
            // is the middle of the entry's first line.
            const double y = row_top - key_line_pixels / 2.0;
            const method_look l = look_of(m);
            s += "set arrow " + std::to_string(tag++) + " from screen " + screen(x, w) + ", screen " + screen(y, h) +
                 " to screen " + screen(x + sample_pixels, w) + ", screen " + screen(y, h) + " nohead front lc rgb \"" +
                 l.colour + "\" dt " + l.dash + " lw 2\n";
            s += "set label " + std::to_string(tag++) + " '' at screen " + screen(x + sample_pixels / 2.0, w) +
                 ", screen " + screen(y, h) + " point pt " + std::to_string(l.point) + " ps " + point_size(l.point) +
                 " lc rgb \"" + l.colour + "\" front\n";
            for (std::size_t k = 0; k < key.titles[i].size(); ++k) {
                s += "set label " + std::to_string(tag++) + " " + gnuplot_quoted(key.titles[i][k]) + " at screen " +
                     screen(x + sample_pixels + text_gap_pixels, w) + ", screen " +
                     screen(y - static_cast<double>(k) * key_line_pixels, h) + " left noenhanced front\n";
            }
            tallest = std::max(tallest, key.titles[i].size());
        }
        row_top -= static_cast<int>(tallest) * key_line_pixels;
    }
    return s;
}

std::string screen(double pixels, int side) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", pixels / side);
    return text;
}
