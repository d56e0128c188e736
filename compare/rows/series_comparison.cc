#include "compare/rows/series_comparison.h"

#include <algorithm>

#include "base/decade.h"
#include "base/side_by_side.h"
#include "compare/methods/accumulators.h"
#include "compare/methods/pairwise_sum.h"
#include "compare/methods/series_binary64_sums.h"
#include "compare/methods/series_terms.h"
#include "compare/figures/series_value.h"
#include "compare/figures/ulp_error.h"
#include "compare/rows/format_methods.h"
#include "compare/rows/row_figures.h"
#include "engine/series.h"
#include "engine/series_exact.h"
#include "engine/series_fixed_point.h"

// NEUMAIER'S SUM IS THE COMPENSATED SUM HERE
//
// Both carry a running sum s and a correction c and add each term t the same
// way: s' = s + t rounded, c' = c + e, with e the rounding error of that
// addition, and both give s + c. sumerr's compensated sum finds e by TwoSum
// (six operations), Neumaier's by Fast2Sum on the operands in order of
// magnitude ((s - s') + t when |s| >= |t|, else (t - s') + s). Both are exact
// whenever s' does not overflow (Knuth; Dekker, with the larger operand
// first), so both give e = s + t - s' itself, and the two chains are one,
// step by step. They start alike: sumerr's chain from s = +0, c = +0, whose
// first step gives s = term 1 exactly with error +0 (every operation of
// TwoSum on +0 and t is exact, and gives +0), so c = +0 + +0 = +0; Neumaier's
// from s = term 1, c = +0. A zero error may differ in sign between the two,
// which cannot show: c is never -0 (a rounded sum is -0 only when both of its
// operands are, and c starts at +0), and adding a zero of either sign to a c
// that is not -0 gives c. The series' terms are at most 1 in magnitude and
// their partial sums below 22: nothing overflows. So Neumaier's sum of the
// first 10^k terms is the compensated sum of sumerr's pass, bit for bit.
namespace {

// Where each method's value comes from, every method once: sumerr's own sums
// from its pass; beside them Neumaier's and the wider sum (with shortcuts
// Neumaier's is the compensated sum, above, and the wider sum
// series_binary64_sums'; on the plain path a group of their algorithms);
// on the other thread the methods handed runs where a block was written from
// them, and the pairwise sums, which need every term.
constexpr std::array sumerr_sums{method::ordinary, method::compensated, method::rounded_exact};
static_assert(names_exactly_those(sumerr_sums, &method_descriptor::sumerr_forms));
constexpr std::array beside_sumerr{method::neumaier, method::wider};
constexpr std::array by_runs_too{method::kahan, method::sum_k3};
static_assert(all_have(by_runs_too, &method_descriptor::takes_runs));
static_assert(names_every_method_once(
    joined(joined(sumerr_sums, beside_sumerr), joined(by_runs_too, std::array{method::pairwise}))));

// Generates the stream of terms 1 .. 10^decades in blocks that never cross a
// row's end nor 2^24, hands each block to `take`, and calls `row_done(k)`
// after the block that ends row k. `make(first, count, out)` writes a
// block's terms; by default series_terms does, `how`.
template <class Take, class RowDone, class Make>
void stream_series(std::int32_t decades, Take&& take, RowDone&& row_done, Make&& make) {
    binary32 block[series_block_terms];
    std::int64_t next = 1;
    for (std::int32_t k = 1; k <= decades; ++k) {
        const std::int64_t end = decade_end(k);
        while (next <= end) {
            const std::int64_t block_end = next < runs_begin ? std::min<std::int64_t>(end, runs_begin - 1) : end;
            const auto count = static_cast<std::int32_t>(std::min<std::int64_t>(series_block_terms, block_end - next + 1));
            make(next, count, block);
            take(block, next, count);
            next += count;
        }
        row_done(k);
    }
}

template <class Take, class RowDone>
void stream_series(std::int32_t decades, bool alternating, evaluation how, Take&& take, RowDone&& row_done) {
    stream_series(decades, take, row_done, [alternating, how](std::int64_t first, std::int32_t count, binary32* out) {
        series_terms(first, count, alternating, out, how);
    });
}

// Kahan's sum and SumK (by_runs_too): below 2^24, where every term has a
// magnitude of its own, term by term in one loop (so that the chains
// overlap); from 2^24 on, with shortcuts, over whole runs of equal magnitude
// (kahan_runs.h, sum_k3_runs.h, each with its argument and its own fall-back
// to the term loop outside it), the very batches of runs the block's terms
// were written from. The one place where the stream of terms reaches them.
class run_methods {
public:
    run_methods(bool alternating, evaluation how) : alternating_(alternating) {
        std::apply([how](auto&... m) { ((m.how = how), ...); }, group_.methods);
    }

    void take_terms(const binary32* terms, std::int64_t first, std::int32_t count) {
        group_.take(terms, first, count);
    }
    void take_runs(const term_runs& runs) {
        std::apply([&](auto&... m) { (m.add_runs(runs, alternating_), ...); }, group_.methods);
    }
    void values_into(comparison_row& row) { group_.values_into(row); }

private:
    bool alternating_;
    method_group<binary32_runs_form, by_runs_too> group_;
};

// What the ordinary sum notes about itself beyond sumerr's pass.
void set_ordinary_marks(comparison_row& row, const ordinary_tracker& ordinary) {
    row.ordinary_changed = ordinary.changed;
    row.ordinary_absorbed = ordinary.absorbed;
    set_ordinary_partials(row, ordinary.partials);
}

// S of the first 10^k terms, from the exact sums the series already has:
// the harmonic terms are positive, so S is the row's exact sum; the
// alternating terms are the harmonic ones with signs, so S is the exact sum
// of the harmonic terms of the same count (exact_series_sum, in its fixed
// point of 2^-53; as binary128 exactly, and so in the binary64 fixed point:
// series_fixed_point.h).
class series_magnitudes {
public:
    explicit series_magnitudes(bool alternating) : alternating_(alternating) {}

    void set_for(comparison_row& row) {
        if (!alternating_) {
            set_magnitudes(row, row.exact_sum);
            return;
        }
        harmonic_ += exact_series_sum(static_cast<std::int32_t>(taken_ + 1), static_cast<std::int32_t>(row.terms), false);
        taken_ = row.terms;
        binary64_fixed_sum sum;
        fixed_sum_of(binary128_from_fixed(harmonic_), sum);
        set_magnitudes(row, sum);
    }

private:
    bool alternating_;
    std::int64_t taken_ = 0;
    std::int64_t harmonic_ = 0;  // the harmonic terms 1 .. taken_, in units of 2^-53
};

}  // namespace

std::vector<comparison_row> compare_series(std::int32_t decades, bool alternating, bool use_threads,
                                           evaluation how) {
    std::vector<comparison_row> rows(static_cast<std::size_t>(std::max(decades, 0)));
    if (decades <= 0) return rows;
    const auto row_of = [&rows](std::int32_t k) -> comparison_row& { return rows[static_cast<std::size_t>(k - 1)]; };
    const bool shortcuts = how == evaluation::shortcuts;

    // Here: sumerr's pass, then the wider (binary64) sum and the ordinary
    // sum's marks (and, on the plain path, Neumaier's sum). There: Kahan's,
    // SumK and the pairwise sums, one per row, each fed the first 10^k terms.
    const auto sumerr_rows_and_first_group = [&] {
        series_pass pass(alternating, how);
        series_magnitudes magnitudes(alternating);
        for (std::int32_t k = 1; k <= decades; ++k) {
            const series_row r = pass.next_row();
            comparison_row& row = row_of(k);
            row.terms = decade_end(k);
            row.exact = r.exact;
            row.value[index_of(method::ordinary)] = r.ordinary;
            row.value[index_of(method::compensated)] = r.compensated.sum;
            row.correction = r.compensated.correction;
            row.correction_changed = r.last_c_change;
            // The series' exact sums never round (sumerr's pass keeps them
            // in a fixed point), so this always holds the sum itself: a
            // whole count of 2^-149, and so of 2^-1074.
            row.exact_known = fixed_sum_of(r.exact, row.exact_sum);
            row.value[index_of(method::rounded_exact)] = reference_value(row);
            row.series_value = alternating ? alternating_partial_sum(row.terms) : harmonic_partial_sum(row.terms);
            row.has_series_value = true;
            if (shortcuts) {
                row.value[index_of(method::neumaier)] = r.compensated.sum;
                magnitudes.set_for(row);
            }
        }
        if (shortcuts) {
            series_binary64_sums sums(alternating);
            for (std::int32_t k = 1; k <= decades; ++k) {
                const series_binary64_row r = sums.advance_to(decade_end(k));
                comparison_row& row = row_of(k);
                row.value[index_of(method::wider)] = r.wide.value();
                set_ordinary_marks(row, r.ordinary);
            }
            return;
        }
        // The ordinary sum once more beside them, for what sumerr's pass
        // does not note: its absorbed terms and its partial sums; and the
        // magnitudes, term by term.
        streamed_methods<binary32_arithmetic, beside_sumerr, magnitude_accumulator, ordinary_tracker> group;
        stream_series(
            decades, alternating, how, [&](const binary32* terms, std::int64_t first, std::int32_t count) {
                group.take(terms, first, count);
            },
            [&](std::int32_t k) {
                comparison_row& row = row_of(k);
                group.values_into(row);
                set_ordinary_marks(row, group.get<ordinary_tracker>());
                set_magnitudes(row, group.get<magnitude_accumulator>().sum.value());
            });
    };
    const auto second_group = [&] {
        run_methods chained(alternating, how);
        std::vector<pairwise_sum> pairwise;
        pairwise.reserve(rows.size());
        for (std::int32_t k = 1; k <= decades; ++k) pairwise.emplace_back(decade_end(k));
        // A block from 2^24 on, with shortcuts, is written from runs, and
        // those runs go to Kahan's sum and SumK; every other block goes to
        // them term by term.
        const auto by_runs = [shortcuts](std::int64_t first) { return shortcuts && first >= runs_begin; };
        term_runs runs;
        stream_series(
            decades,
            [&](const binary32* terms, std::int64_t first, std::int32_t count) {
                if (!by_runs(first)) chained.take_terms(terms, first, count);
                for (pairwise_sum& p : pairwise)
                    if (!p.complete()) p.add(terms, count);
            },
            [&](std::int32_t k) {
                comparison_row& row = row_of(k);
                chained.values_into(row);
                row.value[index_of(method::pairwise)] = pairwise[static_cast<std::size_t>(k - 1)].value();
            },
            [&](std::int64_t first, std::int32_t count, binary32* out) {
                if (!by_runs(first)) {
                    series_terms(first, count, alternating, out, how);
                    return;
                }
                series_terms_by_runs(first, count, alternating, out, runs,
                                     [&](const term_runs& filled) { chained.take_runs(filled); });
            });
    };
    run_side_by_side(sumerr_rows_and_first_group, second_group, use_threads);
    return rows;
}
