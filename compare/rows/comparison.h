// A whole comparison: what the data file asked for and the rows computed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "compare/formats/arithmetic_policy.h"
#include "compare/formats/random_draws.h"
#include "compare/rows/comparison_row.h"
#include "compare/rows/prefix_points.h"
#include "recio/input/data_file.h"

struct comparison {
    run_mode mode = run_mode::data_list;
    number_format format = number_format::fp32;  // what every row summed in
    rounding_mode rounding = rounding_mode::nearest_even;  // and how it rounded
    // --accumulate: the terms' format, where it is not the one they are
    // summed in (`format`, which holds every value of it).
    std::optional<number_format> terms_format;
    draw_setup draws{};  // the seed, trial and random bits of a stochastic mode
    std::int32_t n = 0;      // the term count of the data file: values, or decades
    std::string data_file;   // the name as given
    // What the heading names as the rows' source instead of "data file
    // NAME", for a caller whose values or series come from no file; empty:
    // the data file.
    std::string source;
    std::vector<comparison_row> rows;  // one per decade, or one for the list (one per prefix with --prefixes)
    // --trials K, K above 1 (a stochastic mode): every trial's rows, trial t
    // drawn with draws.trial t (rows are trial 0's); empty for one comparison.
    std::vector<std::vector<comparison_row>> trial_rows;
    // --prefixes: the list's rows are its prefixes, each the list cut there.
    prefix_request prefixes;
    // The methods it shows and summed (those summed only when asked for
    // among them), and their parameters.
    method_choice methods;
    // A data list whose values were read as plain numbers on two threads,
    // and where they stood in the file.
    bool values_plain = false;
    plain_list_place values_place{};
    // --decades: the decades asked for instead of the data file's count (0:
    // the data file's).
    std::int32_t decades_asked = 0;
    // --until-it-stops: the term after which the series' ordinary sum no
    // longer changes, and its value from there on; `stops` false where it
    // never stops.
    struct ordinary_stop {
        bool asked = false;
        bool stops = false;
        std::int64_t last_change = 0;
        double value = 0;
    } stop;
    // The confidence the probabilistic bounds are shown at (--confidence, or
    // a stochastic mode's default: shown_confidence); 0: none shown.
    double confidence = 0;

    arithmetic_policy policy() const { return {format, rounding}; }
    // The policy of the terms' format (where the series' terms end).
    arithmetic_policy terms_policy() const { return {terms_format.value_or(format), rounding}; }
};

// "harmonic", "alternating" or "list": the series column of the CSV.
const char* series_key(run_mode mode);

// For titles: "harmonic series 1/i", "alternating harmonic series
// (-1)^(i+1)/i", "data list".
const char* series_title(run_mode mode);
