// What every plot of the companion shares: the terminal, quoted texts and
// each method's look.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "compare/output/output_options.h"
#include "compare/rows/comparison.h"
#include "compare/rows/method_table.h"

// `text` as a gnuplot string in single quotes, in which nothing is special
// but the quote itself, written twice.
std::string gnuplot_quoted(const std::string& text);

// About the width of a character of the plots' font, in pixels (a little
// more than the average, so that texts fit).
inline constexpr int char_pixels = 8;

// The methods of `drawn` in groups whose values coincide on every row of
// `c`, each group in method order. A group is drawn once, in its first
// method's look, so that no line hides another of the same values.
std::vector<std::vector<std::size_t>> coinciding_groups(const comparison& c, const std::array<bool, method_count>& drawn);

// "compensated (SUMA_EF) = Neumaier (Kahan-Babuska)": a group's names in
// `format` (with the methods' `parameters`) for the key, broken between
// names into lines of at most `columns` characters.
std::vector<std::string> group_title(const std::vector<std::size_t>& group, std::size_t columns, number_format format,
                                     const method_parameters& parameters = {});

// The key of a plot, drawn by the script itself (gnuplot's own key is laid
// out where it sees fit and runs off small plots): a grid of entries, each a
// sample of the group's line with its point, and the group's names.
struct plot_key {
    std::vector<std::vector<std::size_t>> groups;
    std::vector<std::vector<std::string>> titles;  // each group's lines of text
    int columns = 1;
    int pixels = 0;  // its height
};

// The key for `groups` in a band `width` pixels wide: as many columns as the
// widest name (in `format`) allows, longer names broken into lines of the
// column's width.
plot_key lay_out_key(const std::vector<std::vector<std::size_t>>& groups, int width, number_format format,
                     const method_parameters& parameters);

// The script's commands drawing `key` centred in a plot of `o`'s size, its
// top `top` pixels above the foot of the plot.
std::string draw_key(const plot_key& key, const output_options& o, int top);

// `pixels` of a plot side of `side` pixels as a screen coordinate.
std::string screen(double pixels, int side);

// The terminal of the plot file's kind and size, and the file itself.
std::string plot_terminal(const output_options& o);

// A method's look (method_table.h).
inline method_look look_of(std::size_t m) { return method_table[m].look; }

// The size of a point type: open shapes larger than filled ones.
std::string point_size(int point);

// The look as gnuplot line properties: " lc rgb ... dt ... pt ... lw ...".
std::string line_properties(std::size_t m);
