// The methods summed only when asked for (method_table.h: when_asked), in
// a pass of their own, beside a list's row paths and after a series': the
// orders real software adds in here, each asked method by its own algorithm
// in the format F, term by term; beside them those that need every term at
// once and SumK with another K than 3 (whole_list_methods.h). The other
// methods' paths stay as they were, so a run that asks for none of these
// sums and shows exactly what it did before. This is the one place a row
// path hands the run's choice to.
//
// The orders have no shortcut: a streamed method keeps one state over the
// whole stream of terms and a row reads its value when the row's count is
// reached (each state is bounded: the lanes, the open nodes of the tree of
// powers of two, the open block and Sum2's two values); numpy's sum has one
// state per row, each made for its count, since its last chunk ends where
// the row does. A series takes them to 10^9 terms: past that, a term loop
// would take minutes in binary32 and hours in the 16-bit formats, and those
// rows say so.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include "base/decade.h"
#include "base/side_by_side.h"
#include "base/evaluation.h"
#include "compare/formats/random_draws.h"
#include "compare/methods/format_series_terms.h"
#include "compare/methods/fused_accumulators.h"
#include "compare/methods/numpy_sum.h"
#include "compare/methods/series_terms.h"
#include "compare/rows/comparison_row.h"
#include "compare/shortcuts/format_series_runs.h"
#include "compare/rows/method_algorithms.h"
#include "compare/rows/method_table.h"
#include "compare/rows/term_loop_costs.h"
#include "compare/rows/whole_list_methods.h"

// The most decades of a series a term loop of these methods follows.
inline constexpr std::int32_t order_series_decades = 9;

// The methods summed when asked for that follow the terms in an order of
// their own making (the others need every term at once), in the table's
// order.
constexpr std::size_t count_asked_orders() {
    std::size_t n = 0;
    for (const method_descriptor& d : method_table) n += d.when_asked && d.how != summed_by::whole_list ? 1 : 0;
    return n;
}
inline constexpr auto asked_orders = [] {
    std::array<method, count_asked_orders()> out{};
    std::size_t i = 0;
    for (const method_descriptor& d : method_table) {
        if (d.when_asked && d.how != summed_by::whole_list) out[i++] = d.id;
    }
    return out;
}();

namespace order_forms {

// A streamed method over the stream of terms: one state, its value read at
// each row's end.
template <class F, method M>
class streamed {
public:
    using V = typename F::value;
    using algorithm = typename algorithm_of<M>::template in<F>;
    static_assert(descriptor_of(M).how == summed_by::stream);

    // A stochastic mode's roundings from the method's own stream of `setup`.
    streamed(const method_parameters& parameters, const std::vector<std::int64_t>&, evaluation how,
             const draw_setup& setup)
        : sum_(made(parameters)), how_(how) {
        hand_draws(sum_, draws_from<typename F::draws>(setup, descriptor_of(M).key));
    }

    // Terms first .. first + count - 1 (1-based), in order: with shortcuts
    // all at once where the method takes a run of terms so (the lanes:
    // lanes_sum.h, the same additions), else one at a time.
    void take(const V* terms, std::int64_t first, std::int64_t count) {
        std::int64_t j = 0;
        if (first == 1 && count > 0) {
            sum_.start(terms[0]);
            j = 1;
        }
        if constexpr (requires { sum_.add_all(terms, count); }) {
            if (how_ == evaluation::shortcuts) {
                sum_.add_all(terms + j, count - j);
                j = count;
            }
        }
        for (; j < count; ++j) sum_.add(terms[j], first + j);
        taken_ = first + count - 1;
    }
    // The sum of the terms taken (+0 for none).
    V value(std::size_t) const { return taken_ == 0 ? V{0} : sum_.value(); }

private:
    static algorithm made(const method_parameters& parameters) {
        if constexpr (M == method::blocked) {
            return algorithm(parameters.block);
        } else {
            return algorithm{};
        }
    }
    algorithm sum_;
    evaluation how_;
    std::int64_t taken_ = 0;
};

// numpy's sum: one per row, each for its row's count.
template <class F>
class numpy_rows {
public:
    using V = typename F::value;

    // Each row's sum its own: a stochastic mode's draws keyed by its count,
    // as the list cut there keys them.
    numpy_rows(const method_parameters&, const std::vector<std::int64_t>& ends, evaluation, const draw_setup& setup) {
        sums_.reserve(ends.size());
        for (const std::int64_t n : ends)
            sums_.emplace_back(n, draws_from<typename F::draws>(setup, descriptor_of(method::numpy).key,
                                                                static_cast<std::uint64_t>(n)));
    }
    void take(const V* terms, std::int64_t, std::int64_t count) {
        for (basic_numpy_sum<F>& s : sums_)
            if (!s.complete()) s.add(terms, count);
    }
    V value(std::size_t row) const { return sums_[row].value(); }

private:
    std::vector<basic_numpy_sum<F>> sums_;
};

template <class F, method M>
struct form_of {
    using type = streamed<F, M>;
};
template <class F>
struct form_of<F, method::numpy> {
    using type = numpy_rows<F>;
};

template <class F, std::size_t... I>
std::tuple<std::optional<typename form_of<F, asked_orders[I]>::type>...> forms(std::index_sequence<I...>);

}  // namespace order_forms

// The asked methods of `choice` over one stream of terms in F, with a row at
// each count of `ends` (rising; the stream never passes one within a call
// to take); `how`: their shortcut (the lanes' whole groups) or their plain
// steps.
template <class F>
class order_sums {
public:
    using V = typename F::value;

    order_sums(const method_choice& choice, const std::vector<std::int64_t>& ends, evaluation how,
               const draw_setup& setup = {}) {
        made(choice, ends, how, setup, std::make_index_sequence<asked_orders.size()>{});
    }

    // Whether any of them is asked for.
    bool any() const {
        return std::apply([](const auto&... f) { return (f.has_value() || ...); }, forms_);
    }

    // Terms first .. first + count - 1 (1-based), in order.
    void take(const V* terms, std::int64_t first, std::int64_t count) {
        std::apply([&](auto&... f) { ((f ? f->take(terms, first, count) : void()), ...); }, forms_);
    }

    // Row k's values (the stream at its end) into `row`, each asked method
    // marked computed.
    void values_into(comparison_row& row, std::size_t k) const {
        values_at(row, k, std::make_index_sequence<asked_orders.size()>{});
    }

private:
    using forms_type = decltype(order_forms::forms<F>(std::make_index_sequence<asked_orders.size()>{}));

    template <std::size_t... I>
    void made(const method_choice& choice, const std::vector<std::int64_t>& ends, evaluation how,
              const draw_setup& setup, std::index_sequence<I...>) {
        ((choice.shown[index_of(asked_orders[I])]
              ? (void)std::get<I>(forms_).emplace(choice.parameters, ends, how, setup)
              : void()),
         ...);
    }
    template <std::size_t... I>
    void values_at(comparison_row& row, std::size_t k, std::index_sequence<I...>) const {
        const auto one = [&](const auto& form, method m) {
            if (!form) return;
            row.value[index_of(m)] = static_cast<double>(form->value(k));
            row.computed[index_of(m)] = true;
        };
        (one(std::get<I>(forms_), asked_orders[I]), ...);
    }

    forms_type forms_;
};

// The orders `choice` asks for, in two parts of about the same work (every
// other one asked, in the table's order) for two threads; each part fills
// only its own methods' fields of a row.
inline std::array<method_choice, 2> halves_of(const method_choice& choice) {
    std::array<method_choice, 2> half{choice, choice};
    std::size_t asked = 0;
    for (const method m : asked_orders) {
        if (!choice.shown[index_of(m)]) continue;
        half[1 - asked % 2].shown[index_of(m)] = false;
        ++asked;
    }
    return half;
}

// The asked methods of `choice` over terms[0 .. e-1] for each count e of
// `ends` (rising) into the row of that count: the orders in one pass (each
// read off as the stream passes its count; none: each +0), in two parts on
// two threads when `use_threads` (the same values without), `how` as for
// order_sums; beside them those that need every term, on each row's terms
// whole, and SumK with its K (whole_list_rows_into; each part writes its own
// methods' fields). Every row takes the choice's parameters.
template <class F>
void order_list_rows_into(const typename F::value* terms, std::span<const std::int64_t> ends,
                          const method_choice& choice, bool use_threads, evaluation how,
                          const draw_setup& setup, std::vector<comparison_row>& rows) {
    std::vector<std::int64_t> counts;
    for (std::size_t k = 0; k < ends.size(); ++k) {
        rows[k].parameters = choice.parameters;
        counts.push_back(std::max<std::int64_t>(ends[k], 0));
    }
    const auto sum = [&](const method_choice& part) {
        order_sums<F> sums(part, counts, how, setup);
        if (!sums.any()) return;
        std::int64_t taken = 0;
        for (std::size_t k = 0; k < counts.size(); ++k) {
            if (counts[k] > taken) sums.take(terms + taken, taken + 1, counts[k] - taken);
            taken = std::max(taken, counts[k]);
            sums.values_into(rows[k], k);
        }
    };
    const std::array<method_choice, 2> halves = halves_of(choice);
    const auto orders = [&] { run_side_by_side([&] { sum(halves[0]); }, [&] { sum(halves[1]); }, use_threads); };
    run_side_by_side(orders, [&] { whole_list_rows_into(F::policy, terms, ends, choice, use_threads, setup, rows); },
                     use_threads);
}

// Whether `choice` asks for anything beyond the methods every run sums:
// a method summed when asked, or SumK with another K.
inline bool asks_beyond_every_run(const method_choice& choice) {
    for (const method m : methods_when_asked)
        if (choice.shown[index_of(m)]) return true;
    return choice.parameters.sumk != default_sumk;
}

// A list's rows (`rows`, of the counts `ends`) by `row_paths()`, which fills
// the fields of the methods every run sums, and the pass above beside it on
// a thread of its own (without `use_threads`, after it), into rows of its
// own: their fields then go into `rows`, each asked method's, SumK's value
// where its K is another (in place of the row paths' K = 3), and the
// choice's parameters. The two share only the terms; each method of either
// draws from its own stream of `setup` in a stochastic mode.
template <class F, class RowPaths>
void list_rows_with_asked(const typename F::value* terms, std::span<const std::int64_t> ends,
                          const method_choice& choice, bool use_threads, evaluation how, const draw_setup& setup,
                          std::vector<comparison_row>& rows, RowPaths&& row_paths) {
    for (comparison_row& row : rows) row.parameters = choice.parameters;
    if (!asks_beyond_every_run(choice)) {
        row_paths();
        return;
    }
    std::vector<comparison_row> asked(rows.size());
    run_side_by_side(row_paths, [&] { order_list_rows_into<F>(terms, ends, choice, use_threads, how, setup, asked); },
                     use_threads);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        for (const method m : methods_when_asked) {
            const std::size_t i = index_of(m);
            if (!choice.shown[i]) continue;
            rows[k].value[i] = asked[k].value[i];
            rows[k].computed[i] = asked[k].computed[i];
            rows[k].why_not[i] = asked[k].why_not[i];
        }
        if (choice.parameters.sumk != default_sumk)
            rows[k].value[index_of(method::sum_k3)] = asked[k].value[index_of(method::sum_k3)];
    }
}

// The series' terms first .. first + count - 1 in F for these methods (by
// the rule of another format where F sums its terms, --accumulate): with
// shortcuts, the terms of a format whose terms come in runs a run at a time,
// one division a run (format_series_runs.h: every i of a run has the same
// F(i), so the same term, negated for even i on the alternating series), the
// other formats' and the plain path's one by one. The same terms.
template <class F>
void write_order_terms(std::int64_t first, std::int32_t count, bool alternating, evaluation how,
                       const typename F::draws& terms, typename F::value* out, const series_term_rule& rule) {
    // (A stochastic mode's terms are drawn one by one: no runs.)
    if constexpr (F::stochastic) {
        write_series_terms_by<F>(rule, first, count, alternating, how, terms, out);
    } else {
        const number_format terms_format = rule ? rule.format : F::format;
        if (how != evaluation::shortcuts || !series_rows_by_runs(terms_format)) {
            write_series_terms_by<F>(rule, first, count, alternating, how, terms, out);
            return;
        }
        const std::int64_t end = first + count;  // one past the block's last
        for (std::int64_t i = first; i < end;) {
            const std::int64_t last = std::min(series_run_last_by<F>(rule, i), end - 1);
            const typename F::value x = series_term_by<F>(rule, i, false);
            for (; i <= last; ++i) out[i - first] = alternating && (i & 1) == 0 ? -x : x;
        }
    }
}

// The asked methods of `choice` on the rows of a series (each row's count
// set, rising), after the row paths' methods: the orders to 10^9 terms over
// the series' terms in F, or by `rule` (`how`: the shortcuts of the terms
// and of the lanes, the same sums), every term; a row past 10^9 leaves them
// not computed, and where it computed every other method, notes what a term
// loop would take. Two threads when `use_threads`, each with half of the
// orders over a stream of terms of its own (the same values without); beside
// them, those that need every term at once, and SumK with its K, as far as
// each reaches (whole_list_series_into; each part writes its own methods'
// fields). Every row takes the choice's parameters.
template <class F>
void order_series_into(std::span<comparison_row> rows, bool alternating, const method_choice& choice,
                       evaluation how, const draw_setup& setup, bool use_threads, const series_term_rule& rule = {}) {
    using V = typename F::value;
    std::vector<std::int64_t> ends;
    for (comparison_row& row : rows) {
        row.parameters = choice.parameters;
        if (row.terms <= decade_end(order_series_decades)) ends.push_back(row.terms);
    }
    const auto stream = [&](const method_choice& part) {
        order_sums<F> sums(part, ends, how, setup);
        const auto terms = draws_from<typename F::draws>(setup.shared_data(), "terms");
        if (!sums.any()) return;
        V block[series_block_terms];
        std::int64_t next = 1;
        for (std::size_t k = 0; k < ends.size(); ++k) {
            while (next <= ends[k]) {
                const auto count =
                    static_cast<std::int32_t>(std::min<std::int64_t>(series_block_terms, ends[k] - next + 1));
                write_order_terms<F>(next, count, alternating, how, terms, block, rule);
                sums.take(block, next, count);
                next += count;
            }
            sums.values_into(rows[k], k);
        }
    };
    const std::array<method_choice, 2> halves = halves_of(choice);
    const auto orders = [&] { run_side_by_side([&] { stream(halves[0]); }, [&] { stream(halves[1]); }, use_threads); };
    const auto whole_list = [&] {
        whole_list_series_into(F::policy, alternating, rows, choice, how, use_threads, decade_end(order_series_decades),
                               setup, rule);
    };
    run_side_by_side(orders, whole_list, use_threads);
    if (!order_sums<F>(choice, {}, how).any()) return;
    for (std::size_t k = ends.size(); k < rows.size(); ++k) {
        comparison_row& row = rows[k];
        if (row.computed_to != 0) continue;
        row.computed_to = decade_end(order_series_decades);
        row.term_loop_seconds = term_loop_seconds(F::format, row.terms, true);
    }
}
