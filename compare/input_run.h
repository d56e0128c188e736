// The companion's other reading: a plain list of numbers (--values).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/evaluation.h"
#include "compare/input/decimal_in_format.h"
#include "compare/input/values_list.h"
#include "compare/rows/comparison.h"

// Reads the numbers of `file` ("-": standard input), a list, one column of
// a table or a NumPy array (compare/input/values_input.h), and compares the
// methods on them, as on a data list of those values. The notes of the
// reading go to standard error first; a file that is not read ends the
// process with a line saying why and its status (29, 30, 59, 64, 24 for no
// numbers at all, 2 for a table or an array whose column is not picked).
// `how`: the shortcuts of the reading and the sums, or their plain paths.
// `policy`: the format and the rounding mode; `draws`: a stochastic mode's
// seed, trial and random bits. `prefixes`: the rows of --prefixes; more
// prefixes than values end the process as a wrong command line (status 2),
// after the notes. `choice`: the methods summed only when asked for that it
// sums, and the methods' parameters. `accumulate`, where given and not the
// policy's format: the values are rounded to the policy's format and summed
// in `accumulate`, in the policy's mode (--accumulate). `trials`: the
// comparison made that many times over (compare/rows/trials.h), the values
// read once.
comparison read_values_and_compare(const std::string& file, arithmetic_policy policy = binary32_nearest,
                                   const draw_setup& draws = {}, const values_column& column = {},
                                   evaluation how = evaluation::shortcuts, prefix_request prefixes = {},
                                   const method_choice& choice = {},
                                   std::optional<number_format> accumulate = std::nullopt, std::int64_t trials = 1);

// How a decimal becomes a value of `format` (decimal_in_format.h), by the
// conversion's path `how`: to nearest, or in the policy's mode (a stochastic
// one drawing as `draws` says).
values_format values_format_of(number_format format, evaluation how = evaluation::shortcuts);
values_format values_format_of(arithmetic_policy policy, const draw_setup& draws, evaluation how = evaluation::shortcuts);

// c.rows (c.trial_rows with more than one of `trials`): the rows of the
// prefixes values[0 .. e-1], e in `ends` (prefix_points.h), of a list of
// values of c's format (not binary32 by sumerr's rule) in c's policy, draws
// and methods, read from `name`. A list whose exact sum the fixed point
// cannot hold ends the process with a line naming `name` and status 64.
void format_list_trials(comparison& c, std::int64_t trials, const std::vector<double>& values,
                        std::span<const std::int64_t> ends, const std::string& name,
                        evaluation how = evaluation::shortcuts);

// The rows' counts for --prefixes on a list of `count` values that `name`
// names: the list's one count without it; more prefixes than values are
// `problem`'s line (and no counts).
std::vector<std::int64_t> prefix_ends_of(const prefix_request& prefixes, std::int64_t count, const std::string& name,
                                         std::string& problem);

// The same where more prefixes than values end the run as a wrong command
// line.
std::vector<std::int64_t> checked_prefix_ends(const prefix_request& prefixes, std::int64_t count,
                                              const std::string& name);

// Writes "sumerr-compare: `text`" as a line on standard error.
void error_line(const std::string& text);
