// What the companion is asked to write besides its table: the CSV and the plot.
#pragma once

#include <string>

enum class plot_format { none, svg, png };

struct output_options {
    std::string csv_file;   // --csv FILE; empty: no CSV
    std::string plot_file;  // --plot FILE.svg or FILE.png; empty: no plot
    plot_format plot = plot_format::none;
    int plot_width = 960;   // --plot-size WIDTHxHEIGHT, in pixels
    int plot_height = 600;
};
