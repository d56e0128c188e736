// What the companion is asked to write besides its table: the CSV and the plot.
#pragma once

#include <array>
#include <string>

#include "compare/formats/number_format.h"
#include "compare/rows/method_table.h"

enum class plot_format { none, svg, png };

struct output_options {
    std::string csv_file;   // --csv FILE; empty: no CSV; "-": standard output, instead of the table
    std::string plot_file;  // --plot FILE.svg or FILE.png; empty: no plot
    plot_format plot = plot_format::none;
    int plot_width = 960;   // --plot-size WIDTHxHEIGHT, in pixels
    int plot_height = 600;
    // --plot-time-limit SECONDS: how long gnuplot may take before it is ended.
    double plot_time_limit = 60;
    bool plot_time_limit_given = false;
    // --condition-sweep: the comparison's rows are generated lists of rising
    // condition number, drawn as relative error against condition number.
    bool condition_sweep = false;
    // --methods LIST: the methods the table and the plot show (the CSV has
    // every one of the eight every run sums, and the others it names), and
    // their parameters (blocked:B, --sumk K, --seed S of the permuted order).
    method_set methods = default_methods();
    method_parameters parameters;
    // --confidence C: the probabilistic bounds beside the a-priori ones, at
    // confidence C (0 < C < 1); 0: not asked.
    double confidence = 0;
    // --format: the format every method sums in; for custom:P,EMIN,EMAX its
    // facts, which the run sets before any row is made (custom_format.h).
    number_format format = number_format::fp32;
    bool format_given = false;
    format_facts custom_facts{};
    // --accumulate: the format every running sum and correction is in, the
    // terms staying in --format's (a format that holds every value of it);
    // --format's own where not given (or given the same).
    number_format accumulate = number_format::fp32;
    bool accumulate_given = false;

    method_choice choice() const { return {methods, parameters}; }
};
