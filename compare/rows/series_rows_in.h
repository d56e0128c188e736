// The definitions of the one row path of a series in any arithmetic
// (series_rows.h declares it): included only where a format's row paths are
// compiled (rows_in_*.cc), each format's in a file of its own.
#pragma once

#include <algorithm>
#include <limits>
#include <optional>
#include <type_traits>

#include "base/decade.h"
#include "base/side_by_side.h"
#include "base/stop_request.h"
#include "compare/figures/series_value.h"
#include "compare/methods/accumulators.h"
#include "compare/methods/format_series_terms.h"
#include "compare/methods/pairwise_sum.h"
#include "compare/shortcuts/binary64_series_rows.h"
#include "compare/shortcuts/format_series_runs.h"
#include "compare/shortcuts/series_binary64_sums.h"
#include "compare/shortcuts/series_pairwise_runs.h"
#include "compare/shortcuts/stretch_runs.h"
#include "compare/methods/series_terms.h"
#include "compare/rows/format_comparison.h"
#include "compare/rows/series_rows.h"
#include "compare/rows/format_methods.h"
#include "compare/rows/order_sums.h"
#include "compare/rows/row_figures.h"
#include "engine/binary64_exact_accumulator.h"
#include "engine/series/series.h"
#include "engine/series/series_exact.h"
#include "engine/series/series_fixed_point.h"

// ONE ROW PATH FOR EVERY FORMAT
//
// A series' rows are made the same way in every format F (series_rows): one
// stream of terms by the rule in F, generated a block at a time and never
// stored, from which each row is read off when its count is reached; every
// method by the table's algorithm in F (every streamed method in one loop,
// so that their chains overlap, and the pairwise trees); the reference
// rounded from the exact sum by F's policy. binary32's rows (with
// sumerr_sums_from::engine) differ in their regimes only: sumerr's
// ordinary, compensated and exact sums come from sumerr's own series pass;
// the other methods go in two groups on two threads, each over a stream of
// its own; and with shortcuts each method takes the form its argument shows
// the same (below, and from 2^24 on the runs: kahan_runs.h, sum_k3_runs.h,
// series_binary64_sums.h). binary16's and bfloat16's rows, with shortcuts,
// take the series a run of equal terms at a time (run_sums, below);
// binary64's have shortcuts of their own (the binade frame and chunks side by
// side, compare/shortcuts/binary64_series_rows.h).
//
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
//
// Modes the argument covers: round to nearest, ties to even (both errors are
// exact to nearest only).
namespace series_rows_detail {

// Where each method's value comes from in binary32's regimes, every method
// once: sumerr's own sums from its pass; beside them Neumaier's and the
// wider sum (with shortcuts Neumaier's is the compensated sum, above, and
// the wider sum series_binary64_sums'); on the other thread the methods that
// can take runs, handed runs where a block was written from them, and the
// pairwise sums, which need every term.
inline constexpr std::array sumerr_sums{method::ordinary, method::compensated, method::rounded_exact};
static_assert(names_exactly_those(sumerr_sums, &method_descriptor::sumerr_forms));
inline constexpr std::array beside_sumerr{method::neumaier, method::wider};
inline constexpr std::array by_runs_too{method::kahan, method::sum_k3};
static_assert(all_have(by_runs_too, &method_descriptor::takes_runs));
static_assert(names_every_method_once(joined(joined(joined(sumerr_sums, beside_sumerr), methods_when_asked),
                                             joined(by_runs_too, std::array{method::pairwise}))));

// Progress is told after about this many terms.
inline constexpr std::int64_t progress_every = std::int64_t{1} << 20;

// Generates the stream of terms 1 .. 10^decades in blocks that never cross a
// row's end nor 2^24, hands each block to `take`, and calls `row_done(k)`
// after the block that ends row k. `make(first, count, out)` writes a
// block's terms.
template <class V, class Take, class RowDone, class Make>
void stream_series(std::int32_t decades, Take&& take, RowDone&& row_done, Make&& make) {
    V block[series_block_terms];
    std::int64_t next = 1;
    for (std::int32_t k = 1; k <= decades; ++k) {
        const std::int64_t end = decade_end(k);
        while (next <= end) {
            stop_point();
            const std::int64_t block_end = next < runs_begin ? std::min<std::int64_t>(end, runs_begin - 1) : end;
            const auto count = static_cast<std::int32_t>(std::min<std::int64_t>(series_block_terms, block_end - next + 1));
            make(next, count, block);
            take(block, next, count);
            next += count;
        }
        row_done(k);
    }
}

template <class F, class Take, class RowDone>
void stream_series(std::int32_t decades, bool alternating, evaluation how, const draw_setup& setup, Take&& take,
                   RowDone&& row_done, const series_term_rule& rule = {}) {
    const auto terms = draws_from<typename F::draws>(setup.shared_data(), "terms");
    const auto make = [alternating, how, &terms, &rule](std::int64_t first, std::int32_t count, typename F::value* out) {
        write_series_terms_by<F>(rule, first, count, alternating, how, terms, out);
    };
    stream_series<typename F::value>(decades, take, row_done, make);
}

// The pairwise sums of rows 1 .. decades, each of its own count (and in a
// stochastic mode its own stream, named by the count), and a block added to
// each that is not complete.
template <class F = binary32_arithmetic>
std::vector<basic_pairwise_sum<F>> pairwise_sums(std::int32_t decades, const draw_setup& setup = {}) {
    std::vector<basic_pairwise_sum<F>> sums;
    sums.reserve(static_cast<std::size_t>(decades));
    for (std::int32_t k = 1; k <= decades; ++k) {
        const std::int64_t n = decade_end(k);
        sums.emplace_back(n, draws_from<typename F::draws>(setup, descriptor_of(method::pairwise).key, n));
    }
    return sums;
}
template <class F>
void add_to_open(std::vector<basic_pairwise_sum<F>>& sums, const typename F::value* terms, std::int32_t count) {
    for (basic_pairwise_sum<F>& p : sums)
        if (!p.complete()) p.add(terms, count);
}

// The methods that can take runs (by_runs_too) and the pairwise sums, one per
// row, in binary32: below 2^24 (and on the plain path) term by term in one
// loop, so that the chains overlap; from 2^24 on, with shortcuts, over whole
// runs of equal magnitude (kahan_runs.h, sum_k3_runs.h, each with its
// argument and its own fall-back to the term loop outside it), the very
// batches of runs the block's terms were written from. The one place where
// binary32's stream of terms reaches them.
class run_methods {
public:
    run_methods(std::int32_t decades, bool alternating, evaluation how)
        : alternating_(alternating), pairwise_(pairwise_sums(decades)) {
        std::apply([how](auto&... m) { ((m.how = how), ...); }, group_.methods);
    }

    // A block; `runs_taken`: its runs went to take_runs already.
    void take_terms(const binary32* terms, std::int64_t first, std::int32_t count, bool runs_taken) {
        if (!runs_taken) group_.take(terms, first, count);
        add_to_open(pairwise_, terms, count);
    }
    void take_runs(const term_runs& runs) {
        std::apply([&](auto&... m) { (m.add_runs(runs, alternating_), ...); }, group_.methods);
    }
    void values_into(comparison_row& row, std::int32_t k) {
        group_.values_into(row);
        row.value[index_of(method::pairwise)] = pairwise_[static_cast<std::size_t>(k - 1)].value();
    }

private:
    bool alternating_;
    method_group<binary32_runs_form, by_runs_too> group_;
    std::vector<pairwise_sum> pairwise_;
};

// What the ordinary sum notes about itself beyond sumerr's pass.
inline void set_ordinary_marks(comparison_row& row, const ordinary_tracker& ordinary) {
    row.ordinary_changed = ordinary.changed;
    row.ordinary_absorbed = ordinary.absorbed;
    set_ordinary_partials(row, ordinary.partials);
}

// The row's exact sum, from the exact sum of its terms. A term that is no
// number is a NaN (e4m3's from i = 465 on: no term of a series is an
// infinity), and so are the sums then.
inline void set_exact(comparison_row& row, const binary64_exact_accumulator& exact) {
    row.exact_known = exact.finite();
    row.exact_sum = exact.value();
    row.exact = row.exact_known ? rounded_to_binary128(row.exact_sum, false) : static_cast<binary128>(std::numeric_limits<double>::quiet_NaN());
}

// Every method by the table's algorithm in F where no pass of sumerr's forms
// the sums: every streamed method and the magnitudes in one group, so that
// all their chains overlap in one loop; the pairwise sums; the exact sum
// (binary16's terms from i = 65520 on are 0, e4m3's from 465 on NaN).
template <class F>
class table_sums {
public:
    using V = typename F::value;

    table_sums(std::int32_t decades, evaluation how, const draw_setup& setup)
        : group_(how, setup), pairwise_(pairwise_sums<F>(decades, setup)) {}

    void take(const V* terms, std::int64_t first, std::int32_t count) {
        group_.take(terms, first, count);
        add_to_open(pairwise_, terms, count);
        for (std::int32_t j = 0; j < count; ++j) exact_.add(static_cast<double>(terms[j]));
    }
    void values_into(comparison_row& row, std::int32_t k) {
        take_results<F>(group_, row);
        row.value[index_of(method::pairwise)] = pairwise_[static_cast<std::size_t>(k - 1)].value();
        set_exact(row, exact_);
    }

private:
    format_methods<F> group_;
    std::vector<basic_pairwise_sum<F>> pairwise_;
    binary64_exact_accumulator exact_;
};

// The 16-bit formats' series with shortcuts: the same methods as
// table_sums, fed whole runs of equal terms (format_series_runs.h): every
// streamed method and the magnitudes by their stretches (stretch_runs.h),
// the exact sum by whole multiples of a term (add_repeated: count times x is
// one integer product in the accumulator's bins, exact), the pairwise sums
// by their subtrees inside the runs (series_pairwise_runs.h).
template <class F>
class run_sums {
public:
    using V = typename F::value;

    run_sums(bool alternating, const series_term_rule& rule)
        : alternating_(alternating), pairwise_(alternating, evaluation::shortcuts, rule) {}

    // Terms first .. first + count - 1 (count >= 1), each of magnitude x.
    void take_run(V x, std::int64_t first, std::int64_t count) {
        // The odd indices among them, the terms that are +x on the
        // alternating series.
        const std::int64_t odd = (first + count) / 2 - first / 2;
        exact_.add_repeated(static_cast<double>(x), alternating_ ? odd : count);
        if (alternating_) exact_.add_repeated(-static_cast<double>(x), count - odd);
        if (first == 1) {
            group_.start(x);  // term 1, + on either series
            ++first;
            --count;
        }
        std::apply([&](auto&... m) { (add_stretches(m, x, first, count, alternating_, evaluation::shortcuts), ...); },
                   group_.methods);
    }
    void values_into(comparison_row& row) {
        take_results<F>(group_, row);
        row.value[index_of(method::pairwise)] = pairwise_.sum_of_first(row.terms);
        set_exact(row, exact_);
    }

private:
    bool alternating_;
    format_methods<F> group_;
    series_pairwise_runs<F> pairwise_;
    binary64_exact_accumulator exact_;
};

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

// binary32's regimes: sumerr's pass on one thread, with Neumaier's and the
// wider sum beside it (from its sums and by runs with shortcuts, else over
// a stream of terms); on the other, the methods that can take runs and the
// pairwise sums over a stream of their own, handed runs from 2^24 on with
// shortcuts. `how` goes to sumerr's pass and every method.
inline void rows_with_sumerrs_pass(std::vector<comparison_row>& rows, bool alternating, bool use_threads,
                                   evaluation how) {
    using F = binary32_arithmetic;
    const auto decades = static_cast<std::int32_t>(rows.size());
    const auto row_of = [&rows](std::int32_t k) -> comparison_row& { return rows[static_cast<std::size_t>(k - 1)]; };
    const bool shortcuts = how == evaluation::shortcuts;
    // sumerr's own sums are formed in the hardware's mode, which must be the
    // rows' (and Neumaier's sum is its compensated sum to nearest only).
    static_assert(F::mode == hardware_mode && hardware_mode == rounding_mode::nearest_even);

    const auto sumerr_rows_and_first_group = [&] {
        series_pass pass(alternating, how);
        series_magnitudes magnitudes(alternating);
        for (std::int32_t k = 1; k <= decades; ++k) {
            stop_point();
            const series_row r = pass.next_row();
            comparison_row& row = row_of(k);
            row.exact = r.exact;
            row.value[index_of(method::ordinary)] = r.ordinary;
            row.value[index_of(method::compensated)] = r.compensated.sum;
            row.correction = r.compensated.correction;
            row.correction_changed = r.last_c_change;
            // The series' exact sums never round (sumerr's pass keeps them
            // in a fixed point), so this always holds the sum itself: a
            // whole count of 2^-149, and so of 2^-1074.
            row.exact_known = fixed_sum_of(r.exact, row.exact_sum);
            if (shortcuts) {
                row.value[index_of(method::neumaier)] = r.compensated.sum;
                magnitudes.set_for(row);
            }
        }
        if (shortcuts) {
            series_binary64_sums sums(alternating);
            for (std::int32_t k = 1; k <= decades; ++k) {
                stop_point();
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
        streamed_methods<F, beside_sumerr, magnitude_accumulator, ordinary_tracker> group;
        stream_series<F>(
            decades, alternating, how, {}, [&](const binary32* terms, std::int64_t first, std::int32_t count) {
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
        run_methods by_runs(decades, alternating, how);
        // A block from 2^24 on, with shortcuts, is written from runs, and
        // those runs go to the methods that take them; every other block
        // goes to them term by term.
        const auto from_runs = [shortcuts](std::int64_t first) { return shortcuts && first >= runs_begin; };
        term_runs runs;
        stream_series<binary32>(
            decades,
            [&](const binary32* terms, std::int64_t first, std::int32_t count) {
                by_runs.take_terms(terms, first, count, from_runs(first));
            },
            [&](std::int32_t k) { by_runs.values_into(row_of(k), k); },
            [&](std::int64_t first, std::int32_t count, binary32* out) {
                if (!from_runs(first)) {
                    series_terms(first, count, alternating, out, how);
                    return;
                }
                series_terms_by_runs(first, count, alternating, out, runs,
                                     [&](const term_runs& filled) { by_runs.take_runs(filled); });
            });
    };
    run_side_by_side(sumerr_rows_and_first_group, second_group, use_threads);
}

// Every method by the table's algorithm in F over one stream of terms;
// `progress`, when given, about every million terms.
template <class F>
void rows_by_the_table(std::vector<comparison_row>& rows, bool alternating, evaluation how,
                       const progress_report& progress, const draw_setup& setup, const series_term_rule& rule) {
    const auto decades = static_cast<std::int32_t>(rows.size());
    table_sums<F> sums(decades, how, setup);
    std::int32_t rows_done = 0;
    std::int64_t told = 0;
    stream_series<F>(
        decades, alternating, how, setup,
        [&](const typename F::value* terms, std::int64_t first, std::int32_t count) {
            sums.take(terms, first, count);
            const std::int64_t done = first + count - 1;
            if (progress && done - told >= progress_every) {
                told = done;
                progress(rows_done, told);
            }
        },
        [&](std::int32_t k) {
            comparison_row& row = rows[static_cast<std::size_t>(k - 1)];
            sums.values_into(row, k);
            rows_done = k;
            if (progress) progress(k, row.terms);
        },
        rule);
}

// Every method by the table's algorithm in F over the series' runs of
// equal terms (run_sums), each run cut at the rows' ends; `progress` as for
// rows_by_the_table.
template <class F>
void rows_by_runs(std::vector<comparison_row>& rows, bool alternating, const progress_report& progress,
                  const series_term_rule& rule) {
    run_sums<F> sums(alternating, rule);
    std::int64_t next = 1, told = 0;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const std::int64_t end = rows[k].terms;
        while (next <= end) {
            stop_point();
            const std::int64_t last = std::min(series_run_last_by<F>(rule, next), end);
            sums.take_run(series_term_by<F>(rule, next, false), next, last - next + 1);
            next = last + 1;
            if (progress && last - told >= progress_every) {
                told = last;
                progress(static_cast<std::int32_t>(k), told);
            }
        }
        sums.values_into(rows[k]);
        if (progress) progress(static_cast<std::int32_t>(k + 1), end);
    }
}
// binary64's rows with shortcuts (binary64_series_rows.h), the same fields
// as rows_by_the_table fills.
inline void binary64_rows_by_frames(std::vector<comparison_row>& rows, bool alternating, bool use_threads,
                                    const progress_report& progress) {
    const std::vector<binary64_series_row> by_frames =
        binary64_series_rows(static_cast<std::int32_t>(rows.size()), alternating, use_threads, progress);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const binary64_series_row& r = by_frames[k];
        comparison_row& row = rows[k];
        row.value[index_of(method::ordinary)] = r.ordinary;
        row.value[index_of(method::compensated)] = r.compensated;
        row.value[index_of(method::kahan)] = r.kahan;
        row.value[index_of(method::neumaier)] = r.neumaier;
        row.value[index_of(method::sum_k3)] = r.sum_k3;
        row.value[index_of(method::wider)] = r.wider;
        row.value[index_of(method::pairwise)] = r.pairwise;
        row.correction = r.correction;
        row.correction_changed = r.correction_changed;
        row.ordinary_changed = r.ordinary_changed;
        row.ordinary_absorbed = r.ordinary_absorbed;
        row.ordinary_partials = r.ordinary_partials;
        row.ordinary_partials_finite = r.ordinary_partials_finite;
        set_magnitudes(row, r.magnitude_sum);
        row.exact_known = true;
        row.exact_sum = r.exact_sum;
        row.exact = rounded_to_binary128(row.exact_sum, false);
    }
}
static_assert(names_every_method_once(joined(std::array{method::ordinary, method::compensated, method::kahan,
                                                        method::neumaier, method::sum_k3, method::wider,
                                                        method::pairwise, method::rounded_exact},
                                             methods_when_asked)));

// The methods of F's rows by the regimes F has. The regimes and shortcuts
// hold to nearest (each says so beside its proof), the runs of equal terms
// in every deterministic mode; every other mode takes the table's plain
// loop. With a term rule, the terms are another format's, summed in F: by
// runs where that format's terms come in runs, else term by term.
template <class F>
void rows_by_regime(std::vector<comparison_row>& rows, bool alternating, bool use_threads, evaluation how,
                    sumerr_sums_from from, const progress_report& progress, const draw_setup& setup,
                    number_format terms_format, const series_term_rule& rule) {
    const bool own_terms = !rule;
    const bool shortcuts = how == evaluation::shortcuts;
    if constexpr (std::is_same_v<F, binary32_arithmetic>) {
        if (from == sumerr_sums_from::engine && own_terms) {
            rows_with_sumerrs_pass(rows, alternating, use_threads, how);
            return;
        }
    }
    if constexpr (all_stay_holds_in(F::mode)) {
        if (shortcuts && series_rows_by_runs(terms_format)) {
            rows_by_runs<F>(rows, alternating, progress, rule);
            return;
        }
    }
    if constexpr (F::format == number_format::fp64 && F::mode == rounding_mode::nearest_even) {
        if (shortcuts && own_terms && decade_end(static_cast<std::int32_t>(rows.size())) <= binary64_series_shortcut_limit) {
            binary64_rows_by_frames(rows, alternating, use_threads, progress);
            return;
        }
    }
    rows_by_the_table<F>(rows, alternating, how, progress, setup, rule);
}

// The one row path: the rows of F's series, each with its count, its format
// and the series' own partial sum, the methods by the regimes F has, and
// the reference rounded from the exact sum by F's policy. The terms are
// those of `terms_format` (--accumulate: rounded in F's mode), F's own
// where it is F's.
}  // namespace series_rows_detail

template <class F>
std::vector<comparison_row> series_row_path<F>::rows_of(std::int32_t decades, bool alternating, bool use_threads,
                                                     evaluation how, sumerr_sums_from from,
                                                     const progress_report& progress, const method_choice& choice,
                                                     const draw_setup& setup, number_format terms_format) {
    using namespace series_rows_detail;
    std::vector<comparison_row> rows(static_cast<std::size_t>(std::max(decades, 0)));
    for (std::int32_t k = 1; k <= decades; ++k) {
        comparison_row& row = rows[static_cast<std::size_t>(k - 1)];
        row.format = F::format;
        row.rounding = F::mode;
        row.draws = setup;
        row.terms = decade_end(k);
        row.series_value = alternating ? alternating_partial_sum(row.terms) : harmonic_partial_sum(row.terms);
        row.has_series_value = true;
    }
    if (decades <= 0) return rows;
    const series_term_rule rule =
        terms_format == F::format ? series_term_rule{} : term_rule_of(arithmetic_policy{terms_format, F::mode});
    rows_by_regime<F>(rows, alternating, use_threads, how, from, progress, setup, terms_format, rule);
    order_series_into<F>(rows, alternating, choice, how, setup, use_threads, rule);
    for (comparison_row& row : rows) {
        row.value[index_of(method::rounded_exact)] = reference_value(row);
        // No number is the sum of the magnitudes of NaN terms.
        if (!row.exact_known) row.magnitudes = std::numeric_limits<double>::quiet_NaN();
    }
    return rows;
}

