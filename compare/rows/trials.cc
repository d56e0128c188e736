/*
 * Runs one comparison under several trial numbers and condenses the resulting rows into per-method
 * statistics. A caller's rows_of goes through compare_trials to run_trials, which gives it a setup
 * per trial and gathers the rows by trial index; compare_trials then stores them in the
 * comparison. figures_of_trials works later from those stored rows, so it must follow one of the
 * compare functions. Parallel tasks share no lock: each writes only elements set aside for it
 * beforehand, and just the progress counters are atomic.
 */
#include "compare/rows/trials.h"

#include <atomic>
#include <cmath>
#include <memory>

#include "compare/rows/row_figures.h"
#include "compare/shortcuts/work_pool.h"

namespace {

// The trials' progress added up: each trial's last report kept in a slot of
// its own, the sum handed on by whichever thread reports while no other
// does (a report that finds another under way is left out: the next one
// says more).
class trials_progress {
public:
    // make_unique value-initialises both arrays, so a trial that has not reported yet adds 0 to
    // the sums.
    trials_progress(std::int64_t count, const progress_report& outer)
        : rows_(std::make_unique<std::atomic<std::int64_t>[]>(static_cast<std::size_t>(count))),
          terms_(std::make_unique<std::atomic<std::int64_t>[]>(static_cast<std::size_t>(count))),
          count_(count),
          outer_(outer) {}

    // The returned closure holds `this`, so it must not be called once the tracker is gone. An
    // empty outer report gives an empty one back, which spares the trials the summing.
    progress_report of_trial(std::int64_t t) {
        if (!outer_) return {};
        return [this, t](std::int32_t rows, std::int64_t terms) {
            // Stored, not added: a report carries the trial's running totals. With two trials at 2
            // and 3 rows the sum is 5; when the first reports 4, it becomes 7, not 9.
            rows_[static_cast<std::size_t>(t)].store(rows, std::memory_order_relaxed);
            terms_[static_cast<std::size_t>(t)].store(terms, std::memory_order_relaxed);
            // The slots are written before this test, so a report dropped here still counts in the
            // next sum. Acquire here and release at the clear order successive calls of outer_,
            // which therefore needs no lock of its own.
            if (reporting_.test_and_set(std::memory_order_acquire)) return;
            std::int64_t all_rows = 0, all_terms = 0;
            for (std::int64_t i = 0; i < count_; ++i) {
                all_rows += rows_[static_cast<std::size_t>(i)].load(std::memory_order_relaxed);
                all_terms += terms_[static_cast<std::size_t>(i)].load(std::memory_order_relaxed);
            }
            outer_(static_cast<std::int32_t>(all_rows), all_terms);
            reporting_.clear(std::memory_order_release);
        };
    }

private:
    std::unique_ptr<std::atomic<std::int64_t>[]> rows_, terms_;
    std::int64_t count_;
    // A reference, so the caller's progress_report must outlive the tracker.
    const progress_report& outer_;
    std::atomic_flag reporting_;
};

}  // namespace

std::vector<std::vector<comparison_row>> run_trials(std::int64_t count, const draw_setup& setup,
                                                    const trial_computation& rows_of,
                                                    const progress_report& progress, std::int64_t workers) {
    std::vector<std::vector<comparison_row>> trials(static_cast<std::size_t>(count));
    // Each call copies the setup, so trials running at once never share the one whose trial number
    // is changed.
    const auto setup_of = [&setup](std::int64_t t) {
        draw_setup s = setup;
        s.trial = static_cast<std::uint64_t>(t);
        return s;
    };
    // A lone trial reports straight to the caller's progress and may always use threads; `workers`
    // plays no part.
    if (count == 1) {
        trials[0] = rows_of(setup_of(0), true, progress);
        return trials;
    }
    // Side by side the trials keep the processors busy; each takes threads
    // of its own only where they are fewer.
    const bool within = count < workers;
    trials_progress added_up(count, progress);
    run_tasks(
        count,
        [&](std::int64_t t) {
            trials[static_cast<std::size_t>(t)] = rows_of(setup_of(t), within, added_up.of_trial(t));
        },
        workers);
    return trials;
}

void compare_trials(comparison& c, std::int64_t count, const trial_computation& rows_of,
                    const progress_report& progress) {
    std::vector<std::vector<comparison_row>> trials = run_trials(count, c.draws, rows_of, progress);
    // Copied before the move below, which would leave trials[0] gone; with several trials, trial
    // 0's rows thus stand in both places. Needs count >= 1.
    c.rows = trials[0];
    if (count > 1) c.trial_rows = std::move(trials);
}

void compare_series_trials(comparison& c, std::int64_t count, std::int32_t decades, bool alternating, evaluation how,
                           const progress_report& progress) {
    // The trials read c's policy, methods and terms format while they run; c is written only after
    // run_trials has returned.
    compare_trials(
        c, count,
        [&](const draw_setup& setup, bool, const progress_report& report) {
            return compare_series_in(c.policy(), setup, decades, alternating, report, how, c.methods, c.terms_format);
        },
        progress);
}

bool compare_list_trials(comparison& c, std::int64_t count, const double* values, std::span<const std::int64_t> ends,
                         evaluation how) {
    // Every trial sums the same values: where one is no finite number, the
    // first trial says so, and so does every other.
    compare_trials(c, count, [&](const draw_setup& setup, bool use_threads, const progress_report&) {
        std::vector<comparison_row> rows;
        // Empty rows are the only sign of failure that gets out of the trial, so anything already
        // written is dropped.
        if (!compare_list_prefixes_in(c.policy(), values, ends, rows, setup, use_threads, how, c.methods)) rows.clear();
        return rows;
    });
    // With no ends asked for, empty rows are the right answer and not a failure.
    if (!c.rows.empty() || ends.empty()) return true;
    // After a failure with several trials this holds one empty vector per trial; cleared, the
    // comparison counts as one without trials.
    c.trial_rows.clear();
    return false;
}

trial_figures figures_of_trials(const comparison& c) {
    trial_figures out;
    if (c.trial_rows.empty()) return out;
    const std::size_t trials = c.trial_rows.size();
    // Sized in full before the tasks start: task j then touches only column j of of_trial and its
    // own entry of rows.
    out.of_trial.assign(trials, std::vector<row_figures>(c.rows.size()));
    out.rows.resize(c.rows.size());
    run_tasks(static_cast<std::int64_t>(c.rows.size()), [&](std::int64_t j) {
        const auto k = static_cast<std::size_t>(j);
        std::vector<double> values(trials), ulps(trials), relative(trials);
        row_trials& r = out.rows[k];
        for (std::size_t t = 0; t < trials; ++t) {
            out.of_trial[t][k] = figures_of(c.trial_rows[t][k], c.confidence);
            r.overflowed += out.of_trial[t][k].overflowed ? 1 : 0;
        }
        for (std::size_t m = 0; m < method_count; ++m) {
            method_trials& s = r.of[m];
            // Trial 0's rows decide for every trial whether the method was computed.
            if (!c.rows[k].computed[m]) {
                s.value = s.ulps = s.relative = statistics_of({});
                continue;
            }
            // Errors are signed, so the bound is held against their magnitude, and strictly: with
            // a bound of 3 ulps, -3.5 counts and 3 does not.
            for (std::size_t t = 0; t < trials; ++t) {
                const row_figures& f = out.of_trial[t][k];
                values[t] = c.trial_rows[t][k].value[m];
                ulps[t] = f.error[m].ulps;
                relative[t] = f.error[m].relative;
                // (A NaN bound, none asked or none for the method, counts nothing.)
                s.beyond_probabilistic += std::fabs(ulps[t]) > f.probabilistic_ulps[m] ? 1 : 0;
            }
            s.value = statistics_of(values);
            s.ulps = statistics_of(ulps);
            s.relative = statistics_of(relative);
        }
    });
    return out;
}

// Does the full work of figures_of_trials and drops the per-trial figures; a caller wanting both
// should call that once.
std::vector<row_trials> trial_figures_of(const comparison& c) { return figures_of_trials(c).rows; }
