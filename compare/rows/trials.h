// A stochastic comparison as an experiment: the same comparison K times,
// trial t drawing every method's roundings (and the reference's) from
// streams keyed by the seed, t and the stream's name, and what each method's
// figures do over the trials.
//
// Every trial sums the same data: a series' terms and a list's values are
// drawn as trial 0's (draw_setup::shared_data), so the exact sum, the
// condition number and every bound are the same in each, and the trials
// differ in the methods' roundings alone.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "base/evaluation.h"
#include "base/processor_features.h"
#include "compare/figures/trial_statistics.h"
#include "compare/formats/random_draws.h"
#include "compare/rows/comparison.h"
#include "compare/rows/format_comparison.h"
#include "compare/rows/row_figures.h"

// One trial: the comparison's rows with every draw keyed by `setup` (its
// trial set), reporting to `progress`; `use_threads`: whether the trial may
// take threads of its own besides (the rows are the same either way).
using trial_computation = std::function<std::vector<comparison_row>(const draw_setup& setup, bool use_threads,
                                                                   const progress_report& progress)>;

// The rows of trials 0 .. count - 1 (count >= 1) of `setup`'s seed, trial t
// made by rows_of with the setup's trial t, side by side on up to `workers`
// threads (this one among them), each trial's rows its own: the same
// whatever the number of workers, or which takes which trial. `progress`
// hears the trials' rows and terms added up, from one thread at a time.
// One trial runs on this thread, with threads of its own.
std::vector<std::vector<comparison_row>> run_trials(std::int64_t count, const draw_setup& setup,
                                                    const trial_computation& rows_of,
                                                    const progress_report& progress = {},
                                                    std::int64_t workers = processors_available());

// c.rows and c.trial_rows from `count` trials of c.draws (run_trials): one
// trial's rows alone in c.rows, as a comparison without trials has them.
void compare_trials(comparison& c, std::int64_t count, const trial_computation& rows_of,
                    const progress_report& progress = {});

// The same for a series to 10^decades terms in c's policy, draws and methods
// (compare_series_in), and for the prefixes values[0 .. e-1], e in `ends`,
// of a list of the policy's format (compare_list_prefixes_in: false, with
// no rows, where a value is no finite number).
void compare_series_trials(comparison& c, std::int64_t count, std::int32_t decades, bool alternating, evaluation how,
                           const progress_report& progress = {});
bool compare_list_trials(comparison& c, std::int64_t count, const double* values, std::span<const std::int64_t> ends,
                         evaluation how);

// What one method's figures do over the trials of a row.
struct method_trials {
    trial_statistics value;
    trial_statistics ulps;      // the error in ulps (row_figures::error)
    trial_statistics relative;  // the relative error
    // The trials whose |error| lies beyond the method's probabilistic bound
    // at the comparison's confidence (0 without one).
    std::int64_t beyond_probabilistic = 0;
};

// What every method computed does over the trials of row k (a method not
// computed there has NaN figures).
struct row_trials {
    std::array<method_trials, method_count> of{};
    std::int64_t overflowed = 0;  // the trials in which some sum overflowed (row_figures::overflowed)
};

// Every trial's figures of every row (figures_of at c's confidence), and
// the statistics of every row over the trials; both empty without trials.
// Worked out side by side on every processor, each row's its own.
struct trial_figures {
    std::vector<std::vector<row_figures>> of_trial;  // [trial][row]
    std::vector<row_trials> rows;
};
trial_figures figures_of_trials(const comparison& c);

// The statistics alone.
std::vector<row_trials> trial_figures_of(const comparison& c);

// The number of trials of c: 1 without trials.
inline std::int64_t trial_count_of(const comparison& c) {
    return c.trial_rows.empty() ? 1 : static_cast<std::int64_t>(c.trial_rows.size());
}
