// The methods summed when asked for that need every term at once
// (summed_by::whole_list in method_table.h: the ordinary sum in increasing
// and decreasing magnitude and in a permuted order, Priest's sum, iFastSum),
// and SumK with a K other than 3 (the row paths' SumK, with its shortcuts,
// is K = 3's; another K takes its place in the row). They go in the pass of
// the methods summed when asked for (order_sums.h), beside the orders, and
// only where the run asks for them, so that a run that asks for none is the
// same run as before.
//
// On a list every one of them takes each row's prefix, the list cut at the
// row's count, as a list of its own: the orders of magnitude, Priest's sum,
// the permutation and iFastSum once per row on its terms whole (one row
// without --prefixes); SumK over one pass read off at each row's count, as
// nothing it does depends on the terms to come. On a series (whose terms
// fall in magnitude from the first on in every deterministic mode,
// term_orders.h; in a stochastic mode the orders of magnitude and Priest's
// sum hold the row's terms, as the permuted order does):
//  * decreasing magnitude is the series' own order: its value is the
//    ordinary sum's, in every row that has one;
//  * increasing magnitude is the series read backwards from the row's last
//    term, a pass of its own for each row, as far as a term loop goes (10^9
//    terms, as the orders');
//  * Priest's sum follows the series' own (decreasing) order, SumK its K
//    levels, both over one stream of terms as far;
//  * the permuted order and iFastSum hold the row's terms in memory, up to
//    series_terms_held of them; not for the rows beyond.
// The series of the formats whose terms come in runs taken whole (every one
// but binary32 and binary64, format_series_runs.h), with shortcuts in a
// deterministic mode, go a run of equal terms at a time (stretch_runs.h's
// argument, every rule above alike, increasing magnitude its runs
// backwards) to every row.
#pragma once

#include <cstdint>
#include <span>

#include "base/arithmetic.h"
#include "base/evaluation.h"
#include "compare/formats/arithmetic_policy.h"
#include "compare/formats/random_draws.h"
#include "compare/rows/comparison_row.h"
#include "compare/shortcuts/format_series_runs.h"

// The most terms of a series held in memory, for the permuted order and
// iFastSum (and in a stochastic mode the orders of magnitude and Priest's
// sum): 10^7 (80 MB in binary64, twice that with an ordered copy).
inline constexpr std::int64_t series_terms_held = 10000000;

// Whether `choice` asks for any of them (SumK with another K among them).
bool asks_whole_list_methods(const method_choice& choice);

// Those `choice` asks for on a list of numbers of `policy`'s format
// (binary16's and bfloat16's held in binary32), summed in its mode: into
// rows[j], the row of ends[j] (rising, each at least 0), each method on
// terms[0 .. ends[j] - 1], the list cut there (in a stochastic mode each
// method's draws from its stream of `setup`, as for the list cut there). In
// pieces side by side when `use_threads` (the same values without). Each
// writes its own methods' fields only.
void whole_list_rows_into(arithmetic_policy policy, const binary32* terms, std::span<const std::int64_t> ends,
                          const method_choice& choice, bool use_threads, const draw_setup& setup,
                          std::span<comparison_row> rows);
void whole_list_rows_into(arithmetic_policy policy, const double* terms, std::span<const std::int64_t> ends,
                          const method_choice& choice, bool use_threads, const draw_setup& setup,
                          std::span<comparison_row> rows);

// The same on the rows of a series, each row's count its own (rising; rows
// beyond a method's reach say why it is not computed), `how`: the runs of
// equal terms or the term loop, the same values; a term loop goes to
// `term_loop_reach` terms; the terms another format's by `rule` where it is
// given (--accumulate), summed in the policy's.
void whole_list_series_into(arithmetic_policy policy, bool alternating, std::span<comparison_row> rows,
                            const method_choice& choice, evaluation how, bool use_threads,
                            std::int64_t term_loop_reach, const draw_setup& setup, const series_term_rule& rule = {});
