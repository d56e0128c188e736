// The command line of sumerr-compare: options before or after the data file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/evaluation.h"
#include "compare/formats/arithmetic_policy.h"
#include "compare/formats/random_draws.h"
#include "compare/input/values_list.h"
#include "compare/output/output_options.h"
#include "compare/rows/prefix_points.h"

struct compare_options : output_options {
    std::string data_file;
    bool help = false;      // --help: the usage, nothing else
    bool version = false;   // --version: the version, nothing else
    // --generate N --condition C [--seed S] FILE: writes a new data list FILE
    // (data_file) of N values instead of comparing anything.
    std::int64_t generate_count = 0;  // 0: no --generate
    double condition = 0;
    bool seed_given = false;
    std::uint64_t seed = 0;
    // --values FILE: a plain list of numbers instead of a data file; "-" is
    // standard input.
    std::string values_file;
    // --column K or NAME: the column of a table, or of a 2-D array, that
    // --values reads.
    values_column column;
    // --condition-sweep K [--seed S]: every method over generated lists of
    // condition numbers 10^0 to 10^K instead of a data file.
    int sweep_decades = -1;  // -1: no sweep
    // --term-by-term: every sum by the plain path, each term (each value)
    // through every method one step at a time, no shortcut: the same
    // numbers, slower; a way to see that the shortcuts change nothing.
    evaluation how = evaluation::shortcuts;
    // --decades N: a series' rows to 10^N terms (1 to 15) instead of the data
    // file's count; 0: the data file's.
    std::int32_t decades = 0;
    // --until-it-stops: also the term after which the series' ordinary sum
    // no longer changes, and its value.
    bool until_it_stops = false;
    // --prefixes [N]: a list's rows at 10, 100, ... values and at its end,
    // or at N evenly spaced prefixes (prefix_points.h).
    prefix_request prefixes;
    // --rounding MODE: the mode every operation of every method rounds in
    // (rounding_mode.h), the terms and the values too.
    rounding_mode rounding = rounding_mode::nearest_even;
    bool rounding_given = false;
    // --random-bits R: the random bits a stochastic rounding compares with
    // the part it drops (1 to 64); all of them by default.
    int random_bits = random_bits_all;
    // The trial a comparison is of its seed: 0 (a caller that runs trials
    // of one seed sets it; every draw of a stochastic mode is keyed by it).
    std::uint64_t trial = 0;
    // The seed (--seed, or the fixed default), trial and random bits of a
    // stochastic mode's draws.
    draw_setup draws() const { return {seed_given ? seed : default_rounding_seed, trial, random_bits}; }
    arithmetic_policy policy() const { return {format, rounding}; }
};

struct parsed_arguments {
    compare_options options;
    std::string error;  // a usage error, in one line; empty when the line is good
};

// args are the arguments after the program's name.
parsed_arguments parse_arguments(const std::vector<std::string>& args);

// The text --help prints.
std::string compare_usage_text();

// "sumerr-compare " and the version, then a line end: what --version prints.
std::string compare_version_text();

// The smallest and largest plot sides accepted, in pixels: below 640x480 the
// key, the axis texts and the two panels of a series no longer fit legibly.
inline constexpr int plot_width_min = 640;
inline constexpr int plot_height_min = 480;
inline constexpr int plot_side_max = 10000;

// The longest --plot-time-limit, in seconds: a day.
inline constexpr int plot_time_limit_max = 86400;

// The most decades --decades takes: 10^15 terms, as far as the ordinary sum
// of every format is followed; and the most with --term-by-term, whose term
// loop takes some ten seconds to 10^9 in binary32 and about 2 minutes to
// 10^10.
inline constexpr std::int32_t decades_max = 15;
inline constexpr std::int32_t term_by_term_decades_max = 9;

// The largest K of --condition-sweep: condition numbers up to 10^38, as far
// as the list generator goes.
inline constexpr int sweep_decades_max = 38;

// The largest list --generate writes, and the condition numbers it takes.
inline constexpr std::int64_t generate_count_max = 10000000;
inline constexpr double condition_max = 1e38;
