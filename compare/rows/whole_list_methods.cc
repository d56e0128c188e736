#include "compare/rows/whole_list_methods.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <vector>

#include "base/decade.h"
#include "base/side_by_side.h"
#include "base/stop_request.h"
#include "compare/formats/random_draws.h"
#include "compare/methods/accumulators.h"
#include "compare/methods/correctly_rounded_sum.h"
#include "compare/methods/format_series_terms.h"
#include "compare/methods/fused_accumulators.h"
#include "compare/methods/series_terms.h"
#include "compare/methods/term_orders.h"
#include "compare/shortcuts/format_series_runs.h"
#include "compare/shortcuts/stretch_runs.h"

static_assert(sum_k_most_levels == sumk_max, "SumK's accumulator holds every K --sumk takes");

namespace {

// The methods summed when asked for that need every term at once, in the
// table's order.
constexpr std::size_t count_whole_list() {
    std::size_t n = 0;
    for (const method_descriptor& d : method_table) n += d.how == summed_by::whole_list ? 1 : 0;
    return n;
}
constexpr auto apart_methods = [] {
    std::array<method, count_whole_list()> out{};
    std::size_t i = 0;
    for (const method_descriptor& d : method_table) {
        if (d.how == summed_by::whole_list) out[i++] = d.id;
    }
    return out;
}();

bool asks(const method_choice& choice, method m) { return choice.shown[index_of(m)]; }

// Whether SumK takes a K of its own, summed here in place of the row paths'.
bool other_sumk(const method_choice& choice) { return choice.parameters.sumk != default_sumk; }

void set_value(comparison_row& row, method m, double value) {
    row.value[index_of(m)] = value;
    row.computed[index_of(m)] = true;
}

void not_summed(comparison_row& row, method m, unsummed_because why) {
    row.value[index_of(m)] = std::numeric_limits<double>::quiet_NaN();
    row.computed[index_of(m)] = false;
    row.why_not[index_of(m)] = why;
}

// A method's stream of draws in a stochastic mode (none in another), keyed
// by its key: each list, and each row of a series that is summed on its
// own, takes it from its start, as the list cut there would.
template <class F>
typename F::draws draws_of(const draw_setup& setup, method m) {
    return draws_from<typename F::draws>(setup, descriptor_of(m).key);
}

// The ordinary sum of terms taken from `first` to `last` (either way):
// left to right in F from the first term taken.
template <class F, class It>
typename F::value ordinary_of(It first, It last, typename F::draws draws) {
    typename F::value s = *first;
    for (++first; first != last; ++first) s = add<F>(s, *first, draws);
    return s;
}

// A streamed method's value over terms, its draws from `draws`.
template <class A, class V, class Draws>
V streamed(A a, std::span<const V> terms, const Draws& draws) {
    hand_draws(a, draws);
    a.start(terms[0]);
    for (std::size_t i = 1; i < terms.size(); ++i) a.add(terms[i], static_cast<std::int64_t>(i + 1));
    return a.value();
}

// iFastSum's sum into the row, where its argument covers the list and the
// mode (correctly_rounded_sum.h: round to nearest, ties to even only) in a
// format whose facts are known when the program is built (its bins are laid
// out by them): not a custom format.
template <class F>
void correctly_rounded_into(std::span<const typename F::value> terms, comparison_row& row) {
    if constexpr (F::format == number_format::custom) {
        not_summed(row, method::ifastsum, unsummed_because::format);
        return;
    } else if constexpr (F::mode == rounding_mode::nearest_even) {
        const correctly_rounded_outcome<F> sum = correctly_rounded_sum<F>::of(terms);
        if (sum.covered) {
            set_value(row, method::ifastsum, sum.value);
            return;
        }
    }
    not_summed(row, method::ifastsum, unsummed_because::argument);
}

// The shortest list whose methods go side by side: below it a thread's
// start is a fair part of their work.
constexpr std::size_t side_by_side_from = std::size_t{1} << 16;

// Every method asked for that needs the whole list, over a list, in pieces
// side by side (each writes its own methods' fields): the orders of
// magnitude and Priest's sum (one sort, then the two beside each other), the
// permuted order, iFastSum; each from the start of its stream of draws.
template <class F>
void list_apart(std::span<const typename F::value> terms, comparison_row& row, const method_choice& choice,
                bool use_threads, const draw_setup& setup) {
    using V = typename F::value;
    if (terms.empty()) {
        for (const method m : apart_methods)
            if (asks(choice, m)) set_value(row, m, 0);
        return;
    }
    const bool threads = use_threads && terms.size() >= side_by_side_from;
    const auto by_magnitude = [&] {
        if (!asks(choice, method::decreasing) && !asks(choice, method::increasing) && !asks(choice, method::priest))
            return;
        const std::vector<V> order = in_decreasing_magnitude(terms);
        const auto orders = [&] {
            if (asks(choice, method::decreasing))
                set_value(row, method::decreasing,
                          ordinary_of<F>(order.begin(), order.end(), draws_of<F>(setup, method::decreasing)));
            if (asks(choice, method::increasing))
                set_value(row, method::increasing,
                          ordinary_of<F>(order.rbegin(), order.rend(), draws_of<F>(setup, method::increasing)));
        };
        const auto priest = [&] {
            if (asks(choice, method::priest))
                set_value(row, method::priest, streamed(basic_priest_accumulator<F>{}, std::span<const V>(order),
                                                        draws_of<F>(setup, method::priest)));
        };
        run_side_by_side(priest, orders, threads);
    };
    const auto in_order = [&] {
        if (!asks(choice, method::permuted)) return;
        const std::vector<V> order = permuted(terms, choice.parameters.seed);
        set_value(row, method::permuted,
                  ordinary_of<F>(order.begin(), order.end(), draws_of<F>(setup, method::permuted)));
    };
    const auto correctly_rounded = [&] {
        if (asks(choice, method::ifastsum)) correctly_rounded_into<F>(terms, row);
    };
    const auto last_two = [&] { run_side_by_side(in_order, correctly_rounded, threads); };
    run_side_by_side(by_magnitude, last_two, threads);
}

// A list's rows: SumK with its K over one pass, read off at each row's
// count (in stretches, a stop point before each; in a stochastic mode its
// value read off from a stream apart, so that the pass draws as the list
// cut there), beside the other methods on each row's prefix whole, the
// longest first (a stop point before each).
template <class F>
void list_rows_apart(const typename F::value* terms, std::span<const std::int64_t> ends,
                     const method_choice& choice, bool use_threads, const draw_setup& setup,
                     std::span<comparison_row> rows) {
    if (!asks_whole_list_methods(choice) || ends.empty()) return;
    const auto sum_k = [&] {
        if (!other_sumk(choice)) return;
        basic_sum_k_accumulator<F> k(choice.parameters.sumk);
        hand_draws(k, draws_of<F>(setup, method::sum_k3));
        std::int64_t taken = 0;
        for (std::size_t j = 0; j < ends.size(); ++j) {
            const std::int64_t n = std::max<std::int64_t>(ends[j], 0);
            in_stretches(n - taken, [&](std::int64_t begin, std::int64_t count) {
                for (std::int64_t i = taken + begin; i < taken + begin + count; ++i) {
                    if (i == 0) {
                        k.start(terms[0]);
                    } else {
                        k.add(terms[i], i + 1);
                    }
                }
            });
            taken = std::max(taken, n);
            rows[j].value[index_of(method::sum_k3)] = taken == 0 ? 0 : static_cast<double>(k.value());
        }
    };
    const auto whole = [&] {
        for (std::size_t j = ends.size(); j-- > 0;) {
            stop_point();
            const auto n = static_cast<std::size_t>(std::max<std::int64_t>(ends[j], 0));
            list_apart<F>(std::span<const typename F::value>(terms, n), rows[j], choice, use_threads, setup);
        }
    };
    const bool threads = use_threads && std::max<std::int64_t>(ends.back(), 0) >= std::int64_t{side_by_side_from};
    run_side_by_side(sum_k, whole, threads);
}

// THE SERIES
//
// The rows' counts rise (10^k), and the terms fall in magnitude from the
// first on (term_orders.h) in every deterministic mode: the decreasing order
// is the series' own, and (equal magnitudes keeping their order) the
// increasing order its reverse (with --accumulate the terms are another
// format's, summed in F: they fall alike). The runs of equal terms of the
// formats whose series take them whole go to each accumulator by its
// stretches (stretch_runs.h), backwards with the sign each position takes.
//
// Modes the argument covers: every deterministic mode (monotonic rounding;
// all stay), the runs' ends as series_run_last finds them. In a stochastic
// mode two i within one spacing may round apart, so the terms need not
// fall: there the orders of magnitude and Priest's sum hold the row's terms
// and order them, as the permuted order does, and no run is taken.

// Whether the series' terms (F's, or another format's by `rule`) go a run
// of equal terms at a time: with shortcuts, in a deterministic mode, where
// the terms' format takes its runs whole (format_series_runs.h).
template <class F>
bool series_by_runs(const series_term_rule& rule, evaluation how) {
    return !F::stochastic && how == evaluation::shortcuts && series_rows_by_runs(rule ? rule.format : F::format);
}

// The terms 1 .. n of the series in F (by `rule`, another format's), a
// stochastic mode's from the terms' stream (`terms`).
template <class F>
std::vector<typename F::value> series_prefix(std::int64_t n, bool alternating, evaluation how,
                                             const typename F::draws& terms, const series_term_rule& rule) {
    std::vector<typename F::value> out(static_cast<std::size_t>(n));
    for (std::int64_t first = 1; first <= n; first += series_block_terms) {
        stop_point();
        const auto count = static_cast<std::int32_t>(std::min<std::int64_t>(series_block_terms, n - first + 1));
        write_series_terms_by<F>(rule, first, count, alternating, how, terms, out.data() + (first - 1));
    }
    return out;
}

// A run of equal magnitudes: terms first .. last, each of magnitude x.
template <class V>
struct series_run {
    std::int64_t first, last;
    V x;
};

// The runs of terms 1 .. n (in a deterministic mode).
template <class F>
std::vector<series_run<typename F::value>> series_runs_to(std::int64_t n, const series_term_rule& rule) {
    std::vector<series_run<typename F::value>> runs;
    if constexpr (!F::stochastic) {
        for (std::int64_t i = 1; i <= n;) {
            const std::int64_t last = std::min(series_run_last_by<F>(rule, i), n);
            runs.push_back({i, last, series_term_by<F>(rule, i, false)});
            i = last + 1;
        }
    }
    return runs;
}

// Priest's sum (`priest`: where the series' own order is the decreasing
// one) and SumK over the series' own order, read off at each row's end up to
// `reach` terms, each from its stream of draws (a row's value read off from
// a stream apart): run by run where the format's series has runs and
// shortcuts are taken, term by term otherwise.
template <class F>
void forward_stream(bool alternating, std::span<comparison_row> rows, const method_choice& choice,
                    std::int64_t reach, evaluation how, const draw_setup& setup, bool priest,
                    const series_term_rule& rule) {
    using V = typename F::value;
    const bool sum_k = other_sumk(choice);
    if (!priest && !sum_k) return;
    basic_priest_accumulator<F> p;
    basic_sum_k_accumulator<F> k(choice.parameters.sumk);
    hand_draws(p, draws_of<F>(setup, method::priest));
    hand_draws(k, draws_of<F>(setup, method::sum_k3));
    const auto row_done = [&](comparison_row& row) {
        if (priest) set_value(row, method::priest, p.value());
        if (sum_k) row.value[index_of(method::sum_k3)] = k.value();
    };
    std::int64_t next = 1;
    if constexpr (!F::stochastic) {
        if (series_by_runs<F>(rule, how)) {
            for (comparison_row& row : rows) {
                if (row.terms > reach) break;
                while (next <= row.terms) {
                    stop_point();
                    const std::int64_t last = std::min(series_run_last_by<F>(rule, next), row.terms);
                    const V x = series_term_by<F>(rule, next, false);
                    std::int64_t first = next;
                    if (first == 1) {
                        p.start(x);
                        k.start(x);
                        ++first;
                    }
                    if (priest) add_stretches(p, x, first, last - first + 1, alternating, how);
                    if (sum_k) add_stretches(k, x, first, last - first + 1, alternating, how);
                    next = last + 1;
                }
                row_done(row);
            }
            return;
        }
    }
    const auto terms = draws_from<typename F::draws>(setup, "terms");
    V block[series_block_terms];
    for (comparison_row& row : rows) {
        if (row.terms > reach) break;
        while (next <= row.terms) {
            stop_point();
            const auto count = static_cast<std::int32_t>(std::min<std::int64_t>(series_block_terms, row.terms - next + 1));
            write_series_terms_by<F>(rule, next, count, alternating, how, terms, block);
            std::int32_t j = 0;
            if (next == 1) {
                p.start(block[0]);
                k.start(block[0]);
                j = 1;
            }
            for (; j < count; ++j) {
                if (priest) p.add(block[j], next + j);
                if (sum_k) k.add(block[j], next + j);
            }
            next += count;
        }
        row_done(row);
    }
}

// The ordinary sum of terms n, n - 1, .. 1: the increasing magnitude, in a
// deterministic mode.
template <class F>
typename F::value backwards(std::int64_t n, bool alternating, evaluation how,
                            const std::vector<series_run<typename F::value>>& runs, const series_term_rule& rule) {
    using V = typename F::value;
    if constexpr (!F::stochastic) {
        if (series_by_runs<F>(rule, how)) {
            // Position j of the backward order is term i = n + 1 - j: +x
            // where i is odd, which is where j has n's parity; add_stretches
            // gives position j the sign -x where j is even, so the runs go in
            // with -x for an even n (stretch_runs.h's argument holds for any
            // sequence of runs).
            basic_ordinary_tracker<F> s;
            bool started = false;
            for (auto r = runs.rbegin(); r != runs.rend(); ++r) {
                if (r->first > n) continue;
                const std::int64_t last = std::min(r->last, n);
                std::int64_t j = n + 1 - last;  // the run's first position backwards
                const std::int64_t j_end = n + 1 - r->first;
                const V x = alternating && n % 2 == 0 ? -r->x : r->x;
                if (!started) {
                    s.start(alternating && (last & 1) == 0 ? -r->x : r->x);
                    started = true;
                    ++j;
                }
                add_stretches(s, x, j, j_end - j + 1, alternating, how);
            }
            return s.value();
        }
    }
    typename F::draws none{};
    V block[series_block_terms];
    V sum = 0;
    bool started = false;
    for (std::int64_t end = n; end >= 1;) {
        stop_point();
        const std::int64_t first = std::max<std::int64_t>(1, end - series_block_terms + 1);
        const auto count = static_cast<std::int32_t>(end - first + 1);
        write_series_terms_by<F>(rule, first, count, alternating, how, none, block);
        for (std::int32_t j = count - 1; j >= 0; --j) {
            sum = started ? add<F>(sum, block[j], none) : block[j];
            started = true;
        }
        end = first - 1;
    }
    return sum;
}

template <class F>
void series_apart(bool alternating, std::span<comparison_row> rows, const method_choice& choice, evaluation how,
                  bool use_threads, std::int64_t term_loop_reach, const draw_setup& setup,
                  const series_term_rule& rule) {
    using V = typename F::value;
    if (rows.empty()) return;
    // Whether the terms fall in magnitude (above).
    constexpr bool falling = !F::stochastic;
    const bool by_runs = series_by_runs<F>(rule, how);
    // How far a term loop goes, or every row where the runs take the series.
    const std::int64_t reach = by_runs ? rows.back().terms : term_loop_reach;
    for (comparison_row& row : rows) {
        if (falling && asks(choice, method::decreasing)) {
            if (row.computed[index_of(method::ordinary)]) {
                set_value(row, method::decreasing, row.value[index_of(method::ordinary)]);
            } else {
                not_summed(row, method::decreasing, unsummed_because::term_loop);
            }
        }
        if (row.terms > reach) {
            if (falling) {
                for (const method m : {method::increasing, method::priest})
                    if (asks(choice, m)) not_summed(row, m, unsummed_because::term_loop);
            }
            if (other_sumk(choice)) row.computed[index_of(method::sum_k3)] = false;
        }
    }
    // The stream forward and the passes backward side by side: each writes
    // its own methods' fields.
    const auto forward = [&] {
        forward_stream<F>(alternating, rows, choice, reach, how, setup, falling && asks(choice, method::priest), rule);
    };
    const auto backward = [&] {
        if (!falling || !asks(choice, method::increasing)) return;
        std::vector<series_run<V>> runs;
        if (by_runs) runs = series_runs_to<F>(rows.back().terms, rule);
        for (comparison_row& row : rows) {
            if (row.terms <= reach)
                set_value(row, method::increasing, backwards<F>(row.terms, alternating, how, runs, rule));
        }
    };
    run_side_by_side(forward, backward, use_threads);
    // The methods that hold the row's terms: each row a list of its own.
    method_choice held_choice = choice;
    for (const method m : apart_methods) {
        const bool held = m == method::permuted || m == method::ifastsum || !falling;
        held_choice.shown[index_of(m)] = held && asks(choice, m);
    }
    if (std::none_of(apart_methods.begin(), apart_methods.end(), [&](method m) { return asks(held_choice, m); }))
        return;
    std::int64_t held = 0;
    for (const comparison_row& row : rows)
        if (row.terms <= series_terms_held) held = row.terms;
    const std::vector<V> terms =
        series_prefix<F>(held, alternating, how, draws_from<typename F::draws>(setup, "terms"), rule);
    for (comparison_row& row : rows) {
        if (row.terms > held) {
            for (const method m : apart_methods)
                if (asks(held_choice, m)) not_summed(row, m, unsummed_because::in_memory);
            continue;
        }
        list_apart<F>(std::span<const V>(terms.data(), static_cast<std::size_t>(row.terms)), row, held_choice,
                      use_threads, setup);
    }
}

}  // namespace

bool asks_whole_list_methods(const method_choice& choice) {
    return other_sumk(choice) ||
           std::any_of(apart_methods.begin(), apart_methods.end(), [&](method m) { return asks(choice, m); });
}

namespace {

// list_rows_apart in the arithmetic of `policy`, whose values are V.
template <class V>
void rows_of(arithmetic_policy policy, const V* terms, std::span<const std::int64_t> ends, const method_choice& choice,
             bool use_threads, const draw_setup& setup, std::span<comparison_row> rows) {
    with_arithmetic_of(policy, [&](auto f) {
        using F = decltype(f);
        if constexpr (std::is_same_v<typename F::value, V>)
            list_rows_apart<F>(terms, ends, choice, use_threads, setup, rows);
    });
}

}  // namespace

void whole_list_rows_into(arithmetic_policy policy, const binary32* terms, std::span<const std::int64_t> ends,
                          const method_choice& choice, bool use_threads, const draw_setup& setup,
                          std::span<comparison_row> rows) {
    rows_of(policy, terms, ends, choice, use_threads, setup, rows);
}

void whole_list_rows_into(arithmetic_policy policy, const double* terms, std::span<const std::int64_t> ends,
                          const method_choice& choice, bool use_threads, const draw_setup& setup,
                          std::span<comparison_row> rows) {
    rows_of(policy, terms, ends, choice, use_threads, setup, rows);
}

void whole_list_series_into(arithmetic_policy policy, bool alternating, std::span<comparison_row> rows,
                            const method_choice& choice, evaluation how, bool use_threads,
                            std::int64_t term_loop_reach, const draw_setup& setup, const series_term_rule& rule) {
    if (!asks_whole_list_methods(choice)) return;
    with_arithmetic_of(policy, [&](auto f) {
        series_apart<decltype(f)>(alternating, rows, choice, how, use_threads, term_loop_reach, setup, rule);
    });
}
