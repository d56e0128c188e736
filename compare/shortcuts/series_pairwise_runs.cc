/*
 * Sums the first n terms of the series by recursive halving, keeping the sum of each multi-term
 * span whose terms share one magnitude. A request enters at the root span, which splits down to
 * leaves computed term by term, and the rounded additions happen on the way back up. The table of
 * kept sums outlives a request, so a later n reuses what an earlier one found.
 */
#include "compare/shortcuts/series_pairwise_runs.h"

#include <functional>

#include "base/binary_parts.h"
#include "compare/methods/format_series_terms.h"
#include "compare/methods/pairwise_sum.h"
#include "compare/shortcuts/format_series_runs.h"
#include "compare/shortcuts/stretch_runs.h"

template <class F>
std::size_t series_pairwise_runs<F>::key_hash::operator()(const key& k) const {
    // Multiplying by an odd constant spreads short lengths over the high bits. Two keys that
    // collide cost only time, since the map still compares whole keys.
    const std::uint64_t mixed = k.magnitude ^ (static_cast<std::uint64_t>(k.length) * 0x9e3779b97f4a7c15u) ^
                                static_cast<std::uint64_t>(k.odd_first);
    return std::hash<std::uint64_t>{}(mixed);
}

template <class F>
typename F::value series_pairwise_runs<F>::sum_of_first(std::int64_t n) {
    return n <= 0 ? V(0) : span(1, n);
}

template <class F>
typename F::value series_pairwise_runs<F>::leaf(std::int64_t first, std::int64_t length) const {
    // The buffer is fixed, so length must not exceed leaf_limit; span checks this before calling.
    V terms[basic_pairwise_sum<F>::leaf_limit];
    for (std::int64_t j = 0; j < length; ++j) terms[j] = series_term_by<F>(rule_, first + j, alternating_);
    return basic_pairwise_sum<F>::leaf_sum(terms, static_cast<std::int32_t>(length));
}

// The tree's recursion as basic_pairwise_sum walks it: a leaf up to
// leaf_limit terms, else the left half (left_half) plus the right one.
// A span inside one run (its ends' terms have one magnitude, and so every
// term between) is looked up first.
template <class F>
typename F::value series_pairwise_runs<F>::span(std::int64_t first, std::int64_t length) {
    static_assert(all_stay_holds_in(F::mode), "the subtrees' sums are proved for deterministic rounding modes");
    const std::int64_t last = first + length - 1;
    const std::uint64_t magnitude = bits_of(series_term_by<F>(rule_, first, false));
    // Comparing bits rather than values lets a run of NaNs match itself. A single term is left
    // out, as it needs no addition worth keeping.
    const bool inside_run =
        how_ == evaluation::shortcuts && length > 1 && bits_of(series_term_by<F>(rule_, last, false)) == magnitude;
    // On the alternating series a span of 3 from index 5 holds +x, -x, +x, but from index 4 it
    // holds -x, +x, -x, so the two need separate entries. Otherwise the flag stays false and both
    // share one.
    const key k{magnitude, length, alternating_ && (first & 1) != 0};
    if (inside_run)
        if (const auto found = sums_.find(k); found != sums_.end()) return found->second;
    V sum;
    if (length <= basic_pairwise_sum<F>::leaf_limit) {
        sum = leaf(first, length);
    } else {
        const std::int64_t half = basic_pairwise_sum<F>::left_half(length);
        const V left = span(first, half);
        sum = ::add<F>(left, span(first + half, length - half));
    }
    if (inside_run) sums_.emplace(k, sum);
    return sum;
}

#define SUMERR_SERIES_PAIRWISE_RUNS(FORMAT, MODE) \
    template class series_pairwise_runs<arithmetic_in<number_format::FORMAT, rounding_mode::MODE>>;
SUMERR_EVERY_DETERMINISTIC_ARITHMETIC(SUMERR_SERIES_PAIRWISE_RUNS)
#undef SUMERR_SERIES_PAIRWISE_RUNS
