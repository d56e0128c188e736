// The ordinary sum of binary64 terms walked a run at a time inside one
// binade of the sum, and the compensated sums that ride on it: what a run of
// terms does to them follows from the terms and the sum's spacing alone.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "compare/formats/rounding_mode.h"
#include "compare/methods/accumulators.h"
#include "compare/shortcuts/unit_multiples.h"

// THE BINADE FRAME
//
// A positive normal binary64 s is S w with w = 2^q its spacing and the whole
// number S in [2^52, 2^53). Split a term x = sigma a (sigma its sign, a = |x|)
// at w: a = k w + r with k = round(a / w) a whole number and |r| <= w / 2,
// r = a - k w exactly. Then s + x = (S + sigma k) w + sigma r, and when
//  * |r| < w / 2 (no tie), and
//  * S' = S + sigma k lies in [2^52 + 1, 2^53 - 1],
// s + x lies strictly between (S' - 1/2) w and (S' + 1/2) w, an interval
// inside [2^52 w, 2^53 w), where the binary64 numbers are the multiples of
// w: S' w is the one nearest, so the rounded sum is S' w and its rounding
// error is sigma r, exactly (a tie is never taken, so the tie rule is not
// used). Over a run of terms x_1 .. x_n the sum after term j is therefore
// (S_0 + P_j) w with P_j = sigma_1 k_1 + .. + sigma_j k_j, as long as every
// S_0 + P_j lies in [2^52 + 1, 2^53 - 1] and no term is a tie. The k, r and
// the P_j are the terms' and w's alone: a run is summarised once (frame_run)
// and applies to any start S_0 in the binade of w for which S_0 + L >=
// 2^52 + 1 and S_0 + H <= 2^53 - 1, L and H bounds of every P_j: over each
// piece of the run P_j lies between P before the piece minus the k of the
// piece's negative terms and plus the k of its positive ones.
// What the ordinary sum records follows: term j leaves its value unchanged
// exactly when k_j = 0, and |s_j| = (S_0 + P_j) w, whose sum over the run is
// (n S_0 + sum P_j) w.
//
// THE CORRECTION OF THE COMPENSATED SUMS
//
// The compensated sum's running sum is the ordinary sum's chain, and its
// TwoSum gives the rounding error of each step exactly: sigma_j r_j here.
// Its correction adds them, c_j = fl(c_{j-1} + sigma_j r_j). Let every term
// and w be whole multiples of a unit g = 2^e (so is every r) and c_0 = C g.
// With R_j = (sigma_1 r_1 + .. + sigma_j r_j) / g, |C + R_j| <= |C| + n w /
// 2g; if that is at most 2^53, every partial sum C + R_j times g is a binary64
// number (a whole number up to 2^53 times g, normal), so every addition is
// exact: c_j = (C + R_j) g. Term j changes c exactly when r_j != 0 (c never
// is -0: it starts +0, and an exact sum that is zero is +0; a state with
// c = -0 is refused, its first addition changing c's bits). SumK's second
// pass adds the same errors from +0 in its u, exactly when they are exact,
// with TwoSum errors of +-0 that leave its r at +0: while u = c and r = +0
// the three sums of SumK stay (s, c, +0).
//
// A tie (|r| = w / 2) rounds by the parity of S there: it ends a segment
// of the run and takes the plain step, and the next segment applies to the
// sum it leaves.
//
// Modes the argument covers: round to nearest, ties to even (the nearest
// multiple of w; a tie is never taken by the frame).

// A stretch of a run between ties: the sums of its terms' splits.
struct frame_segment {
    std::int64_t first = 0;  // its first term's index
    std::int64_t count = 0;
    std::int64_t signed_k = 0;  // sum of sigma k
    std::int64_t k = 0;         // sum of k
    std::int64_t lowest_prefix = 0;   // at most every P_j
    std::int64_t highest_prefix = 0;  // at least every P_j
    unit_count prefix_sum = 0;        // sum of P_j
    std::int64_t signed_r = 0;  // sum of sigma r, in units of g
    std::int64_t r = 0;         // sum of r, in units of g
    std::int64_t zero_k = 0;  // terms with k = 0
    std::int64_t last_k = 0;  // the index of the last term with k != 0 (0: none)
    std::int64_t last_r = 0;  // the index of the last term with r != 0 (0: none)
};

// A run of terms split at w: segments, and after each segment but the last
// the one term that is a tie (a tie's rounding depends on the parity of the
// sum there, so it takes the plain step).
struct frame_run {
    static constexpr rounding_mode proved_for = rounding_mode::nearest_even;
    static_assert(hardware_mode == proved_for, "the frame's steps are the hardware's additions in its mode");

    // The longest run, and the widest spacing in units: they keep every
    // count below in 64 bits (k < 2^34, |r| < 2^39, n <= 2^23).
    static constexpr std::int64_t longest = std::int64_t{1} << 23;
    static constexpr int widest_spacing_in_units = 40;

    frame_run(int spacing_exponent, int unit_exponent);

    // The next n terms of the run (in order, consecutive; n <= longest in all).
    void take(const double* terms, std::int64_t first_index, std::int32_t n);

    int q;     // the spacing w = 2^q the run is split at
    int unit;  // g = 2^unit, the unit of r
    std::int64_t count = 0;
    bool splits = true;  // every term a tie or a / w below 2^34 with r a whole count of g
    std::vector<frame_segment> segments{1};
    std::vector<double> ties;  // ties[m] is the term right after segments[m]

    // The terms' sum and the sum of their magnitudes, exactly, in units of
    // g; only where the run splits.
    unit_count exact_units() const;
    unit_count magnitude_units() const;

private:
    void take_piece_by_term(const double* terms, std::int64_t first_index, std::int32_t n);
    void note_last_nonzero(const double* terms, std::int64_t first_index, std::int32_t m, bool no_k,
                           frame_segment& g) const;
};

using binary64_ordinary = basic_ordinary_tracker<binary64_arithmetic>;
using binary64_compensated = basic_compensated_accumulator<binary64_arithmetic>;
using binary64_sum_k3 = basic_sum_k3_accumulator<binary64_arithmetic>;

// The ordinary sum (with its record) after a segment of `run`, as its steps
// give it; false, and nothing changed, where the frame does not hold for its
// start.
bool advance_ordinary(const frame_run& run, const frame_segment& segment, binary64_ordinary& ordinary);

// The compensated sum after a segment, given the ordinary sum before
// it (`before`, the value their running sums must hold) and after it; false
// for each, and it unchanged, where its correction's additions are not all
// shown exact, or its state is not the ordinary sum's chain with
// (SumK) u = c and r = +0.
bool advance_compensated(const frame_run& run, const frame_segment& segment, double before, double after,
                         binary64_compensated& compensated);

// SumK after a run the compensated sum was advanced over by the frame
// (`before` and `after` its states around it); false, and it unchanged,
// where SumK's state was not (s, c, +0) of the compensated sum before.
bool advance_sum_k3(const binary64_compensated& before, const binary64_compensated& after, binary64_sum_k3& sum_k3);

// The three sums the frame walks.
struct frame_sums {
    binary64_ordinary ordinary;
    binary64_compensated compensated;
    binary64_sum_k3 sum_k3;
};

// Writes the terms first .. first + n - 1 (n <= 2048) to out.
using term_writer = std::function<void(std::int64_t first, std::int32_t n, double* out)>;

// The sums after the run's terms first .. first + count - 1 (`run` took
// them): by its segments, each tie by the plain step, and each sum from the
// first segment the frame does not hold for (or from `first`, where the run
// does not split) by the plain steps over the terms `terms` writes. The
// same bits as the plain steps over every term.
void walk_run(const frame_run& run, std::int64_t first, std::int64_t count, const term_writer& terms,
              frame_sums& sums);
