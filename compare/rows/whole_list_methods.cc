#include "compare/rows/whole_list_methods.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "base/decade.h"
#include "base/side_by_side.h"
#include "compare/methods/accumulators.h"
#include "compare/methods/correctly_rounded_sum.h"
#include "compare/methods/format_series_terms.h"
#include "compare/methods/series_terms.h"
#include "compare/methods/term_orders.h"
#include "compare/rows/series_decades.h"
#include "compare/shortcuts/format_series_runs.h"
#include "compare/shortcuts/stretch_runs.h"

static_assert(sum_k_most_levels == sumk_max, "SumK's accumulator holds every K --sumk takes");

namespace {

constexpr std::array apart_methods = methods_summed_by<summed_by::whole_list>();

bool asks(const method_choice& choice, method m) { return choice.asked[index_of(m)]; }

void set_value(comparison_row& row, method m, double value) {
    row.value[index_of(m)] = value;
    row.computed[index_of(m)] = true;
}

void not_summed(comparison_row& row, method m, unsummed_because why) {
    row.value[index_of(m)] = std::numeric_limits<double>::quiet_NaN();
    row.computed[index_of(m)] = false;
    row.why_not[index_of(m)] = why;
}

// The ordinary sum of terms taken from `first` to `last` (either way):
// left to right in F from the first term taken.
template <class F, class It>
typename F::value ordinary_of(It first, It last) {
    typename F::value s = *first;
    for (++first; first != last; ++first) s = add<F>(s, *first);
    return s;
}

// A streamed method's value over terms.
template <class A, class V>
V streamed(A a, std::span<const V> terms) {
    a.start(terms[0]);
    for (std::size_t i = 1; i < terms.size(); ++i) a.add(terms[i], static_cast<std::int64_t>(i + 1));
    return a.value();
}

// iFastSum's sum into the row, where its argument covers the list and the
// mode (correctly_rounded_sum.h).
template <class F>
void correctly_rounded_into(std::span<const typename F::value> terms, comparison_row& row) {
    if constexpr (argument_covers(method::ifastsum, F::mode)) {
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

// Every method asked for over a list, in pieces side by side (each writes
// its own methods' fields): the orders of magnitude and Priest's sum (one
// sort, then the two beside each other), the permuted order, iFastSum, and
// SumK with another K.
template <class F>
void list_apart(std::span<const typename F::value> terms, comparison_row& row, const method_choice& choice) {
    using V = typename F::value;
    row.sumk = choice.sumk;
    if (terms.empty()) {
        for (const method m : apart_methods)
            if (asks(choice, m)) set_value(row, m, 0);
        return;
    }
    const bool threads = choice.use_threads && terms.size() >= side_by_side_from;
    const auto by_magnitude = [&] {
        if (!asks(choice, method::decreasing) && !asks(choice, method::increasing) && !asks(choice, method::priest))
            return;
        const std::vector<V> order = in_decreasing_magnitude(terms);
        const auto orders = [&] {
            if (asks(choice, method::decreasing))
                set_value(row, method::decreasing, ordinary_of<F>(order.begin(), order.end()));
            if (asks(choice, method::increasing))
                set_value(row, method::increasing, ordinary_of<F>(order.rbegin(), order.rend()));
        };
        const auto priest = [&] {
            if (asks(choice, method::priest))
                set_value(row, method::priest, streamed(basic_priest_accumulator<F>{}, std::span<const V>(order)));
        };
        run_side_by_side(priest, orders, threads);
    };
    const auto in_order = [&] {
        if (!asks(choice, method::permuted)) return;
        const std::vector<V> order = permuted(terms, choice.seed);
        set_value(row, method::permuted, ordinary_of<F>(order.begin(), order.end()));
    };
    const auto correctly_rounded = [&] {
        if (asks(choice, method::ifastsum)) correctly_rounded_into<F>(terms, row);
    };
    const auto sum_k = [&] {
        if (choice.sumk != default_sumk)
            row.value[index_of(method::sum_k3)] = streamed(basic_sum_k_accumulator<F>(choice.sumk), terms);
    };
    const auto last_two = [&] { run_side_by_side(correctly_rounded, sum_k, threads); };
    const auto last_three = [&] { run_side_by_side(in_order, last_two, threads); };
    run_side_by_side(by_magnitude, last_three, threads);
}

// THE SERIES
//
// The rows' counts rise (10^k), and the terms fall in magnitude from the
// first on (term_orders.h): the decreasing order is the series' own, and
// (equal magnitudes keeping their order) the increasing order its reverse.
// The 16-bit formats' runs of equal terms go to each accumulator by its
// stretches (stretch_runs.h), backwards with the sign each position takes.
//
// Modes the argument covers: every mode (monotonic rounding; all stay),
// the runs' ends as series_run_last proves them (to nearest).

template <class F>
constexpr bool series_by_runs = F::format == number_format::fp16 || F::format == number_format::bf16;

// The terms 1 .. n of the series in F.
template <class F>
std::vector<typename F::value> series_prefix(std::int64_t n, bool alternating, evaluation how) {
    std::vector<typename F::value> terms(static_cast<std::size_t>(n));
    for (std::int64_t first = 1; first <= n; first += series_block_terms) {
        const auto count = static_cast<std::int32_t>(std::min<std::int64_t>(series_block_terms, n - first + 1));
        format_series_terms<F>(first, count, alternating, how, terms.data() + (first - 1));
    }
    return terms;
}

// A run of equal magnitudes: terms first .. last, each of magnitude x.
template <class V>
struct series_run {
    std::int64_t first, last;
    V x;
};

// The runs of terms 1 .. n (16-bit formats).
template <class F>
std::vector<series_run<typename F::value>> series_runs_to(std::int64_t n) {
    std::vector<series_run<typename F::value>> runs;
    for (std::int64_t i = 1; i <= n;) {
        const std::int64_t last = std::min(series_run_last<F>(i), n);
        runs.push_back({i, last, format_series_term<F>(i, false)});
        i = last + 1;
    }
    return runs;
}

// Priest's sum and SumK over the series' own order, read off at each row's
// end up to `reach` terms: run by run where the format's series has runs
// and shortcuts are taken, term by term otherwise.
template <class F>
void forward_stream(bool alternating, std::vector<comparison_row>& rows, const method_choice& choice,
                    std::int64_t reach) {
    using V = typename F::value;
    const bool priest = asks(choice, method::priest);
    const bool sum_k = choice.sumk != default_sumk;
    if (!priest && !sum_k) return;
    basic_priest_accumulator<F> p;
    basic_sum_k_accumulator<F> k(choice.sumk);
    const auto row_done = [&](comparison_row& row) {
        if (priest) set_value(row, method::priest, p.value());
        if (sum_k) row.value[index_of(method::sum_k3)] = k.value();
    };
    std::int64_t next = 1;
    if (series_by_runs<F> && choice.how == evaluation::shortcuts) {
        for (comparison_row& row : rows) {
            if (row.terms > reach) break;
            while (next <= row.terms) {
                const std::int64_t last = std::min(series_run_last<F>(next), row.terms);
                const V x = format_series_term<F>(next, false);
                std::int64_t first = next;
                if (first == 1) {
                    p.start(x);
                    k.start(x);
                    ++first;
                }
                if (priest) add_stretches(p, x, first, last - first + 1, alternating, choice.how);
                if (sum_k) add_stretches(k, x, first, last - first + 1, alternating, choice.how);
                next = last + 1;
            }
            row_done(row);
        }
        return;
    }
    V block[series_block_terms];
    for (comparison_row& row : rows) {
        if (row.terms > reach) break;
        while (next <= row.terms) {
            const auto count = static_cast<std::int32_t>(std::min<std::int64_t>(series_block_terms, row.terms - next + 1));
            format_series_terms<F>(next, count, alternating, choice.how, block);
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

// The ordinary sum of terms n, n - 1, .. 1: the increasing magnitude.
template <class F>
typename F::value backwards(std::int64_t n, bool alternating, evaluation how,
                            const std::vector<series_run<typename F::value>>& runs) {
    using V = typename F::value;
    if (series_by_runs<F> && how == evaluation::shortcuts) {
        // Position j of the backward order is term i = n + 1 - j: +x where i
        // is odd, which is where j has n's parity; add_stretches gives
        // position j the sign -x where j is even, so the runs go in with
        // -x for an even n (stretch_runs.h's argument holds for any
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
    V block[series_block_terms];
    V sum = 0;
    bool started = false;
    for (std::int64_t end = n; end >= 1;) {
        const std::int64_t first = std::max<std::int64_t>(1, end - series_block_terms + 1);
        const auto count = static_cast<std::int32_t>(end - first + 1);
        format_series_terms<F>(first, count, alternating, how, block);
        for (std::int32_t j = count - 1; j >= 0; --j) {
            sum = started ? add<F>(sum, block[j]) : block[j];
            started = true;
        }
        end = first - 1;
    }
    return sum;
}

template <class F>
void series_apart(bool alternating, std::vector<comparison_row>& rows, const method_choice& choice) {
    using V = typename F::value;
    if (rows.empty()) return;
    const bool by_runs = series_by_runs<F> && choice.how == evaluation::shortcuts;
    // How far a term loop goes: as far as the row paths sum every method,
    // or every row where the runs take the series.
    const std::int64_t reach = by_runs ? rows.back().terms : decade_end(every_method_decades);
    for (comparison_row& row : rows) {
        row.sumk = choice.sumk;
        if (asks(choice, method::decreasing)) {
            if (row.computed[index_of(method::ordinary)]) {
                set_value(row, method::decreasing, row.value[index_of(method::ordinary)]);
            } else {
                not_summed(row, method::decreasing, unsummed_because::term_loop);
            }
        }
        if (row.terms > reach) {
            for (const method m : {method::increasing, method::priest})
                if (asks(choice, m)) not_summed(row, m, unsummed_because::term_loop);
            if (choice.sumk != default_sumk) row.computed[index_of(method::sum_k3)] = false;
        }
    }
    // The stream forward and the passes backward side by side: each writes
    // its own methods' fields.
    const auto forward = [&] { forward_stream<F>(alternating, rows, choice, reach); };
    const auto backward = [&] {
        if (!asks(choice, method::increasing)) return;
        std::vector<series_run<V>> runs;
        if (by_runs) runs = series_runs_to<F>(rows.back().terms);
        for (comparison_row& row : rows) {
            if (row.terms <= reach) set_value(row, method::increasing, backwards<F>(row.terms, alternating, choice.how, runs));
        }
    };
    run_side_by_side(forward, backward, choice.use_threads);
    if (!asks(choice, method::permuted) && !asks(choice, method::ifastsum)) return;
    std::int64_t held = 0;
    for (const comparison_row& row : rows)
        if (row.terms <= series_terms_held) held = row.terms;
    const std::vector<V> terms = series_prefix<F>(held, alternating, choice.how);
    for (comparison_row& row : rows) {
        if (row.terms > held) {
            for (const method m : {method::permuted, method::ifastsum})
                if (asks(choice, m)) not_summed(row, m, unsummed_because::in_memory);
            continue;
        }
        const std::span<const V> prefix(terms.data(), static_cast<std::size_t>(row.terms));
        if (asks(choice, method::permuted)) {
            const std::vector<V> order = permuted(prefix, choice.seed);
            set_value(row, method::permuted, ordinary_of<F>(order.begin(), order.end()));
        }
        if (asks(choice, method::ifastsum)) correctly_rounded_into<F>(prefix, row);
    }
}

}  // namespace

bool method_choice::any() const {
    if (sumk != default_sumk) return true;
    return std::any_of(apart_methods.begin(), apart_methods.end(), [this](method m) { return asked[index_of(m)]; });
}

void sum_list_apart(const binary32* terms, std::int64_t n, comparison_row& row, const method_choice& choice) {
    if (!choice.any()) return;
    list_apart<binary32_arithmetic>(std::span<const binary32>(terms, static_cast<std::size_t>(std::max<std::int64_t>(n, 0))),
                                    row, choice);
}

void sum_list_apart_in(number_format format, const std::vector<double>& values, comparison_row& row,
                       const method_choice& choice) {
    if (!choice.any()) return;
    with_arithmetic_of(format, [&](auto f) {
        using F = decltype(f);
        using V = typename F::value;
        // The values are numbers of the format already: held in V exactly.
        const std::vector<V> terms(values.begin(), values.end());
        list_apart<F>(std::span<const V>(terms), row, choice);
    });
}

namespace {

// The fields of the methods `choice` asked for, from `apart` into `row`.
void take_apart(const comparison_row& apart, comparison_row& row, const method_choice& choice) {
    for (const method m : apart_methods) {
        if (!asks(choice, m)) continue;
        const std::size_t i = index_of(m);
        row.value[i] = apart.value[i];
        row.computed[i] = apart.computed[i];
        row.why_not[i] = apart.why_not[i];
    }
    if (choice.sumk != default_sumk) row.value[index_of(method::sum_k3)] = apart.value[index_of(method::sum_k3)];
    row.sumk = apart.sumk;
}

template <class Apart>
comparison_row with_apart(const std::function<comparison_row()>& row_paths, const method_choice& choice,
                          Apart&& sum_apart) {
    comparison_row row, apart;
    if (!choice.any()) return row_paths();
    run_side_by_side([&] { row = row_paths(); }, [&] { sum_apart(apart); }, choice.use_threads);
    take_apart(apart, row, choice);
    return row;
}

}  // namespace

comparison_row list_row_with_apart(const std::function<comparison_row()>& row_paths, const binary32* terms,
                                   std::int64_t n, const method_choice& choice) {
    return with_apart(row_paths, choice, [&](comparison_row& apart) { sum_list_apart(terms, n, apart, choice); });
}

comparison_row list_row_with_apart_in(const std::function<comparison_row()>& row_paths, number_format format,
                                      const std::vector<double>& values, const method_choice& choice) {
    return with_apart(row_paths, choice,
                      [&](comparison_row& apart) { sum_list_apart_in(format, values, apart, choice); });
}

void sum_series_apart(number_format format, bool alternating, std::vector<comparison_row>& rows,
                      const method_choice& choice) {
    if (!choice.any()) return;
    with_arithmetic_of(format, [&](auto f) { series_apart<decltype(f)>(alternating, rows, choice); });
}

void note_choice(comparison& c, const method_choice& choice) {
    c.sumk = choice.sumk;
    for (const method m : apart_methods) c.summed[index_of(m)] = asks(choice, m);
    c.seed = choice.seed;
    c.seed_used = asks(choice, method::permuted);
}
