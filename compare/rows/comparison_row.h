// One row of the comparison: the sums of the first `terms` terms of a series,
// or of a whole data list, by every method.
#pragma once

#include <array>
#include <cstdint>

#include "base/arithmetic.h"
#include "compare/formats/arithmetic_policy.h"
#include "compare/formats/random_draws.h"
#include "compare/rows/method_table.h"
#include "engine/binary64_exact_accumulator.h"
#include "engine/exact_fixed_sum.h"

// Where a binary32 row takes the sums sumerr forms (ordinary, compensated,
// exact): from sumerr's engine, as sumerr shows them, or from the method
// table's own algorithms in binary32, as every other format's rows do (the
// two held together in tests).
enum class sumerr_sums_from { engine, table };

constexpr std::array<bool, method_count> every_method(bool computed) {
    std::array<bool, method_count> all{};
    all.fill(computed);
    return all;
}

// Why a method asked for is not computed in a row: beyond the term loop's
// reach (the row's computed_to, as for the row paths' methods); beyond the
// terms a series holds in memory for a method that needs them all at once
// (series_terms_held); beyond what the method's argument covers; in a
// format set at run time, for a method laid out by the format's facts.
enum class unsummed_because { term_loop, in_memory, argument, format };

struct comparison_row {
    // The format every method summed in, and the rounding mode; its values
    // are held in binary64, which holds every format's values exactly.
    number_format format = number_format::fp32;
    rounding_mode rounding = rounding_mode::nearest_even;
    // What a stochastic mode's draws were keyed by: the seed, the trial, the
    // random bits (each method's stream, the terms', the reference's).
    draw_setup draws{};
    std::int64_t terms = 0;
    binary128 exact = 0;  // sumerr's exact sum (SUMA_exacta), as sumerr shows it
    // The exact sum itself, the reference of every figure; not known (and
    // the figures measured against `exact`) only for a list with an
    // infinity or a NaN, whose sum is no number of the fixed point.
    binary64_fixed_sum exact_sum{};
    bool exact_known = false;
    // For a series: its own partial sum, of the real terms 1/i (H_n, or the
    // alternating A_n), which the exact sum of the binary32 terms differs
    // from by the terms' rounding alone.
    binary128 series_value = 0;
    bool has_series_value = false;
    std::array<double, method_count> value{};  // indexed by index_of(method)
    // Beyond the counts where a series' every method is summed (a row past
    // 10^9 terms in binary32 or binary64), only the methods a proved shortcut
    // reaches are: the others' values are not computed (NaN) and the row
    // says what a term loop would take to reach it (term_loop_seconds);
    // the exact sum of the terms is not formed there (exact_formed false):
    // the errors are measured against the series' own value, and the terms'
    // rounding is bounded (row_figures.h) instead of known.
    // The methods summed only when asked for (method_table.h) are computed
    // where they were asked for, and say why where they are not.
    std::array<bool, method_count> computed = default_methods();
    std::array<unsummed_because, method_count> why_not{};  // where computed is false
    method_parameters parameters;  // what the methods took besides the terms
    bool exact_formed = true;
    std::int64_t computed_to = 0;   // where every method is summed: 10^k terms
    double term_loop_seconds = 0;   // about what a term loop takes to this row
    double correction = 0.0;  // the compensated sum's correction (Corectie)
    // S = sum |term|: exactly (the figures' operand, where exact_known), and
    // rounded once to binary64 for display (an infinity beyond its range;
    // where the exact sum is not known, inf, or NaN when a term is one).
    binary64_fixed_sum magnitude_sum{};
    double magnitudes = 0.0;
    // The last term that changed the ordinary sum's value (the first term
    // sets it; 0 only for no terms; -0 to +0 is no change) and the
    // compensated sum's correction (0 while it stayed +0). Below `terms`,
    // the sum had stopped moving by then.
    std::int64_t ordinary_changed = 0;
    std::int64_t correction_changed = 0;
    // The ordinary sum's terms 2 .. n that left its value unchanged, and
    // the sum of |s_i| over its partial sums s_2 .. s_n, exactly (u times it
    // bounds its error: row_figures); not finite where a partial sum is an
    // infinity or a NaN.
    std::int64_t ordinary_absorbed = 0;
    binary64_fixed_sum ordinary_partials{};
    bool ordinary_partials_finite = true;

    double of(method m) const { return value[index_of(m)]; }
    arithmetic_policy policy() const { return {format, rounding}; }
};

// S from the exact sum of the terms' magnitudes.
inline void set_magnitudes(comparison_row& row, const binary64_fixed_sum& magnitudes) {
    row.magnitude_sum = magnitudes;
    row.magnitudes = to_binary64(magnitudes);
}

// The ordinary sum's partial sums from their exact accumulator.
inline void set_ordinary_partials(comparison_row& row, const binary64_exact_accumulator& partials) {
    row.ordinary_partials = partials.value();
    row.ordinary_partials_finite = partials.finite();
}
