// One run of sumerr-compare, from the data file to its outputs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "compare/arguments.h"
#include "compare/rows/comparison.h"
#include "compare/usage_failure.h"

// Reads the data file read-only, exactly as sumerr reads it (the control
// record, the term count, the trace flag and, for a data list, the values),
// and computes the comparison. A failure while reading ends the process with
// sumerr's report and status; so do 179 and 41 for the term array, which is
// reserved as sumerr reserves it.
// In another format than binary32 the rows are the format's own
// (format_comparison.h): a series with a progress line on standard error when
// it is a terminal and the run is long; a data list read as sumerr reads it
// (the same values, records and failures), each value's decimal rounded once
// to the format, a value without a finite one there ending the run with 64.
// `extent` (--decades, --until-it-stops) belongs to a series: a data list
// with it ends the run as a wrong command line (status 2) once the file
// shows it is one, before any value is summed.
struct series_extent {
    std::int32_t decades = 0;     // 0: the data file's count
    bool until_it_stops = false;
    bool asked() const { return decades != 0 || until_it_stops; }
};
// `policy`: the format and rounding mode every method sums in (binary32 to
// nearest by sumerr's engine and rules, every other policy by the table's
// algorithms); `draws`: a stochastic mode's seed, trial and random bits.
// `prefixes` (--prefixes) belongs to a list as `extent` to a series: a
// series with it, or more prefixes than the list has values, end the run as
// a wrong command line once the count shows it. `choice`: the methods
// summed only when asked for that it sums, and the methods' parameters.
// `trials` (--trials, a stochastic mode's): the comparison made that many
// times over, on every processor (compare/rows/trials.h), the values read
// once. `accumulate`, where given and not the policy's format: the terms (or
// values) are the policy's format's, summed in `accumulate` in the policy's
// mode (--accumulate).
comparison read_and_compare(const std::string& data_file, arithmetic_policy policy = binary32_nearest,
                            const draw_setup& draws = {}, evaluation how = evaluation::shortcuts,
                            series_extent extent = {}, prefix_request prefixes = {},
                            const method_choice& choice = {},
                            std::optional<number_format> accumulate = std::nullopt, std::int64_t trials = 1);


// Writes the table on standard output, then the CSV and the plot where the
// options ask for them. An output that cannot be written ends the process
// with a line on standard error and status 38.
void write_outputs(const comparison& c, const compare_options& options);

// The same with `table` in place of the comparison's table.
void write_outputs(const comparison& c, const compare_options& options, const std::string& table);

// Writes `text` on standard output; when it cannot, ends the process with a
// line on standard error and status 38.
void write_standard_output(const std::string& text);

// A problem with the command line, found before anything is read (an output
// file that is the data file, or the other output; a name gnuplot cannot be
// given): the one-line message, or "".
std::string output_conflict(const compare_options& options);
