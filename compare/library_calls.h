// The companion's runs for a caller in the same process (the Python module):
// the options in the command line's words, parsed by the command line's own
// parsing, so that their limits and wording are the command line's; values
// in memory; the rows out, from which the caller takes the figures
// (compare/rows/row_figures.h) and the table's text (compare/output/table.h).
// Nothing here writes or ends the process: every problem comes back as the
// line the command line would write for it, with its exit status.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "compare/arguments.h"
#include "compare/generate/ill_conditioned.h"
#include "compare/input/memory_values.h"
#include "compare/rows/comparison.h"
#include "engine/exact_fixed_sum.h"

struct call_outcome {
    comparison c;
    // What was read differently from how it was given (values rounded to
    // the format), as the command line notes it.
    std::vector<std::string> notes;
    std::string problem;  // empty: `c` holds the rows; else the line, and
    int status = 0;       // the command line's exit status for it
};

// THE CUSTOM FORMAT OF A CALL
//
// A custom format's facts are the process's (custom_format.h): set before
// its rows are made, and read by every figure, label and table of them. So
// a call whose options name one (--format or --accumulate
// custom:P,EMIN,EMAX) is made, and its rows read, within a scope of its
// options: the facts set on entry and held so, another thread's scope
// waiting for this one to end. Never wait for one while holding what its
// holder may need (the interpreter's lock). A call of no custom format
// reads no custom facts and takes no lock.
class call_format_scope {
public:
    explicit call_format_scope(const compare_options& options);
    ~call_format_scope();
    call_format_scope(const call_format_scope&) = delete;
    call_format_scope& operator=(const call_format_scope&) = delete;

private:
    bool held_;
};

// The call's options: `words`, the command line's arguments for it (the
// options, then what says what is summed: "--values -", a data file's
// place), parsed as the command line parses them; a usage error in
// `error`, as the command line words it.
parsed_arguments call_arguments(const std::vector<std::string>& words);

// Every method on the numbers of `array` in the format --format names, or
// else the array's own (binary16, bfloat16, binary32, binary64), as
// `--values` compares them: a binary32 array summed in binary32 and a
// binary64 one in binary64 are taken where they lie, never copied. With
// --accumulate, the numbers in --format's format summed in its own (a
// caller names --format then: the parsing holds the two against each other).
call_outcome compare_array(const memory_array& array, const compare_options& options);

// The same for numbers one by one, summed in binary32 unless --format says
// otherwise (as `--values` reads a list of decimal numbers).
call_outcome compare_items(const std::vector<number_item>& items, const compare_options& options);

// The rows of the harmonic or the alternating series to 10^N terms, N from
// --decades, as `sumerr-compare DATA_FILE --decades N` makes them, and with
// --until-it-stops where its ordinary sum stops.
call_outcome compare_series_call(bool alternating, const compare_options& options);

// The exact sum of the numbers of `array` as they are (no format: every
// binary16, bfloat16, binary32 and binary64 number is exactly a count of
// 2^-1074); false, with the problem's line, for an infinity or a NaN, which
// has no exact sum.
bool exact_sum_of_array(const memory_array& array, binary64_fixed_sum& sum, std::string& problem);

// The list --generate writes for its --generate, --condition and --seed
// (a random seed without one, as the command line takes; `seed` tells which).
ill_conditioned_list ill_conditioned_call(const compare_options& options, std::uint64_t& seed);
