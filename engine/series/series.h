// The harmonic and alternating harmonic series: the rows of a series table
// in one pass over the terms, and the rules as written that the pass must
// match bit for bit.
#pragma once

#include <cstdint>

#include "base/arithmetic.h"
#include "base/evaluation.h"
#include "engine/compensated_sum.h"
#include "engine/series/series_chains.h"
#include "engine/series/series_exact.h"
#include "engine/series/series_settled.h"

// The largest term count a decade can have: 10^9.
inline constexpr std::int32_t max_series_terms = max_series_index;

struct series_sums {
    binary32 ordinary;  // from +0, each term added as it is generated
    binary128 exact;    // from binary128 +0, each widened term added as generated
};

// Term i (i >= 1) = 1 / binary32(i), one binary32 division; for the
// alternating series sign = -sign (from -1) and term = binary32(sign) * term,
// so the terms run +1, -1/2, +1/3, ...: the sign is + for odd i, and a
// product with binary32(+-1) is exact, the term itself or its negation.
inline binary32 series_term(std::int32_t i, bool alternating) {
    const binary32 magnitude = 1.0f / static_cast<binary32>(i);
    return alternating && (i & 1) == 0 ? -magnitude : magnitude;
}

// The terms 1..t by series_term, stored as terms[i - 1].
// This is the rule as written, one binary128 addition per term.
// Requires 1 <= t <= max_series_terms.
series_sums generate_series(std::int32_t t, bool alternating, binary32* terms);

struct series_decade {
    series_sums sums;
    compensated_result compensated;
};

// One decade on its own, as the table's rule reads (every decade starts again
// from term 1): the same terms, the same ordinary and exact sums, and
// compensated_sum(t, terms) without its trace, in one software-pipelined pass
// (series_pipeline.h), bit for bit what generate_series followed by an
// untraced compensated_sum gives. Stores term i as terms[i - 1] when `terms`
// is not null; it needs no array otherwise. Uses 8-lane AVX2 code where the
// processor has it, unless allow_wide_lanes is false. Requires
// 1 <= t <= max_series_terms. The tests and the benchmarks hold series_pass
// against it.
series_decade sum_series_decade(std::int32_t t, bool alternating, binary32* terms, bool allow_wide_lanes = true);

// The same pipeline over the terms first..last (1 <= first <= last <=
// max_series_terms), carrying `chains` on (its c never -0, as no chain's is)
// and adding their exact sum to exact_fixed (series_fixed_point.h). Term by term:
// one binary32 addition per term on each chain; the shortest way through
// terms that come one to a run.
void pipeline_series_terms(std::int32_t first, std::int32_t last, bool alternating, chain_state& chains,
                           std::int64_t& exact_fixed, bool allow_wide_lanes = true);

// THE ROWS IN ONE PASS
//
// Row k of a table sums the first 10^k terms, so every row is a prefix of one
// sequence of terms: a series_pass walks that sequence once, from term 1 to
// 10^k for the k-th row it gives, storing no term. Its results are bit for
// bit those of the rules as written (generate_series and compensated_sum, or
// sum_series_decade, for t = 10^k).
//
//     series_pass pass(alternating);
//     for (int k = 1; k <= decades; ++k) {
//         const series_row row = pass.next_row();  // row.decade == k
//         ...
//     }
//
// With evaluation::shortcuts (the default) the terms below 2^24, each a
// run of its own, go through the pipeline (pipeline_series_terms); from 2^24
// on the running sum and the correction advance over whole runs of equal
// terms where that is provably exact (series_chains.cc), and stop being
// computed once no later term can change them; the exact sum of those terms
// is formed in closed form binade by binade (series_binades.cc), on a second
// thread. For the alternating series, once s is settled, the chains go over
// whole binades of runs arithmetically (series_settled.cc). Memory stays a
// few kilobytes whatever the number of terms. evaluation::term_by_term takes
// every term through the binary32 steps of the rule and one fixed-point
// addition: the plain path the tests compare the shortcuts with.

// The last row a pass can give: 10^9 terms.
inline constexpr std::int32_t max_series_decades = 9;

struct series_row {
    std::int32_t decade;              // k: the row sums the terms 1..10^k
    compensated_result compensated;   // SUMA_EF (s + c) and Corectie (c)
    binary32 ordinary;                // SUMA_obisnuita (the running sum s itself)
    binary128 exact;                  // SUMA_exacta
    // The last index (<= 10^k) whose term changed the running sum s, and the
    // last whose rounding error changed the correction c (0 if none did).
    // Where these stand well below 10^k, the sums had stopped moving.
    std::int32_t last_s_change;
    std::int32_t last_c_change;
};

class series_pass {
public:
    // The shortcuts use 8-lane AVX2 code where the processor has it, unless
    // allow_wide_lanes is false.
    explicit series_pass(bool alternating, evaluation how = evaluation::shortcuts, bool allow_wide_lanes = true);

    // Sums on to term 10^k, k = decade() + 1, and gives row k. Requires
    // decade() < max_series_decades.
    series_row next_row();

    // The rows given so far.
    std::int32_t decade() const { return decade_; }

    // The chains' state after the last row, with how their terms were taken.
    const chain_state& chains() const { return chains_; }

private:
    // The chains over the terms from..last (from >= 2^24), run by run, until
    // they settle.
    void advance_chains_over(std::int32_t from, std::int32_t last);

    bool alternating_;
    evaluation how_;
    bool allow_wide_lanes_;
    std::int32_t decade_ = 0;
    chain_state chains_;
    std::int64_t exact_fixed_ = 0;  // the exact sum so far (series_fixed_point.h)
};
