// The methods that need every term at once (summed_by::whole_list in
// method_table.h: the ordinary sum in increasing and decreasing magnitude
// and in a permuted order, Priest's sum, iFastSum) and SumK with a K other
// than 3, summed apart from the row paths once a row is made, and only
// where the run asks for them, so that a run that asks for none is the
// same run as before.
//
// On a list every one of them takes the list as it is held. On a series
// (whose terms fall in magnitude from the first on, term_orders.h):
//  * decreasing magnitude is the series' own order: its value is the
//    ordinary sum's, in every row that has one;
//  * increasing magnitude is the series read backwards from the row's last
//    term, a pass of its own for each row, up to 10^9 terms;
//  * Priest's sum follows the series' own (decreasing) order, SumK its K
//    levels, both over one stream of terms up to 10^9;
//  * the permuted order and iFastSum hold the row's terms in memory, up to
//    series_terms_held of them; not for the rows beyond.
// binary16's and bfloat16's series, with shortcuts, go a run of equal terms
// at a time (stretch_runs.h's argument, every rule above alike, increasing
// magnitude its runs backwards) to every row.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "base/arithmetic.h"
#include "base/evaluation.h"
#include "compare/formats/number_format.h"
#include "compare/rows/comparison.h"

// What a run asks of the methods beyond the row paths.
struct method_choice {
    // The whole-list methods asked for (--methods); the row paths' methods'
    // entries are not looked at.
    std::array<bool, method_count> asked{};
    int sumk = default_sumk;
    std::uint64_t seed = 0;  // the permuted order's
    evaluation how = evaluation::shortcuts;
    // Whether a list's methods go in two halves side by side (the same values
    // without).
    bool use_threads = true;

    // Whether anything is summed apart.
    bool any() const;
};

// The most terms of a series held in memory, for the permuted order and
// iFastSum: 10^7 (80 MB in binary64, twice that with the permuted copy).
inline constexpr std::int64_t series_terms_held = 10000000;

// The methods `choice` asks for on the list terms[0 .. n-1], into `row`
// (made from the same terms by compare_list).
void sum_list_apart(const binary32* terms, std::int64_t n, comparison_row& row, const method_choice& choice);

// The same for a list of values of `format` (held in binary64; compare_list_in).
void sum_list_apart_in(number_format format, const std::vector<double>& values, comparison_row& row,
                       const method_choice& choice);

// A list's row by `row_paths` (compare_list or compare_list_in on the same
// terms) and the methods `choice` asks for on them, side by side: the two
// share only the terms, and the methods asked for go into the row after.
comparison_row list_row_with_apart(const std::function<comparison_row()>& row_paths, const binary32* terms,
                                   std::int64_t n, const method_choice& choice);
comparison_row list_row_with_apart_in(const std::function<comparison_row()>& row_paths, number_format format,
                                      const std::vector<double>& values, const method_choice& choice);

// The same for the rows of a series in `format` (series_decades,
// compare_series, compare_series_in), each row's count its own.
void sum_series_apart(number_format format, bool alternating, std::vector<comparison_row>& rows,
                      const method_choice& choice);

// What the comparison shows of the choice: the methods summed (the row
// paths' and those asked for), SumK's K, the seed where a permutation took
// it.
void note_choice(comparison& c, const method_choice& choice);
