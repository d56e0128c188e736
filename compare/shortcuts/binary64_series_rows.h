// The rows of the binary64 series with shortcuts: every method's value and
// record at 10^1 .. 10^decades terms, the same bits as the term loop's.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/exact_fixed_sum.h"

struct binary64_series_row {
    double ordinary = 0, compensated = 0, kahan = 0, neumaier = 0, sum_k3 = 0, wider = 0, pairwise = 0;
    double correction = 0;
    std::int64_t correction_changed = 0, ordinary_changed = 0, ordinary_absorbed = 0;
    binary64_fixed_sum exact_sum{};
    binary64_fixed_sum magnitude_sum{};
    binary64_fixed_sum ordinary_partials{};
    bool ordinary_partials_finite = true;
};

// The series' highest term count the shortcuts cover: every term 1 / i with
// i <= 2^30 is a whole multiple of 2^-82.
inline constexpr std::int64_t binary64_series_shortcut_limit = std::int64_t{1} << 30;

// Rows k = 1 .. decades (10^decades <= binary64_series_shortcut_limit) of
// the harmonic or alternating harmonic series in binary64: the terms up to
// about a million by the plain steps, and beyond them, in chunks side by
// side, the ordinary, compensated and SumK sums by the binade frame
// (binade_frame.h), the exact sums from the same split of the terms, Kahan's
// sum from predicted states (kahan_chunks.h), the pairwise trees from their
// subtrees (pairwise_segments.h); Neumaier's and the wider sum as the
// arguments in the source show. Every chunk the frame does not hold for
// takes the plain steps. On as many threads as there are processors when
// `use_threads`, on this one alone without: the same rows. `progress(rows,
// terms)` is told as rows are done.
std::vector<binary64_series_row> binary64_series_rows(std::int32_t decades, bool alternating, bool use_threads,
                                                      const std::function<void(std::int32_t, std::int64_t)>& progress);
