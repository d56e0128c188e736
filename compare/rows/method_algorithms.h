// Each method's algorithm, by its name: `in<F>` sums in every format F
// (format_arithmetic.h), and where the binary32 series hands a method whole
// runs of equal terms (from 2^24 on), `binary32_runs` is the form that takes
// them. Only the methods that follow the stream of terms one by one have one
// of these; the methods summed as a whole (the pairwise tree) have their
// whole-list form below, numpy's sum is its own tree (numpy_sum.h), and the
// reference comes from the exact sum. A streamed method without its entry
// is a compile error where the rows name it.
#pragma once

#include <cstdint>

#include "base/stop_request.h"
#include "compare/methods/accumulators.h"
#include "compare/methods/blocked_sum.h"
#include "compare/methods/lanes_sum.h"
#include "compare/methods/power_tree_sum.h"
#include "compare/shortcuts/kahan_runs.h"
#include "compare/methods/method.h"
#include "compare/methods/pairwise_sum.h"
#include "compare/rows/method_table.h"
#include "compare/shortcuts/sum_k3_runs.h"

template <method M>
struct algorithm_of;

template <>
struct algorithm_of<method::ordinary> {
    template <class F>
    using in = basic_ordinary_tracker<F>;
};

template <>
struct algorithm_of<method::compensated> {
    template <class F>
    using in = basic_compensated_accumulator<F>;
};

template <>
struct algorithm_of<method::kahan> {
    template <class F>
    using in = basic_kahan_accumulator<F>;
    using binary32_runs = kahan_run_accumulator;
};

template <>
struct algorithm_of<method::neumaier> {
    template <class F>
    using in = basic_neumaier_accumulator<F>;
};

template <>
struct algorithm_of<method::sum_k3> {
    template <class F>
    using in = basic_sum_k3_accumulator<F>;
    using binary32_runs = sum_k3_run_accumulator;
};

template <>
struct algorithm_of<method::wider> {
    template <class F>
    using in = basic_wider_accumulator<F>;
};

// Each method a row sums as a whole (summed_by::tree: its shape, or its
// order, is fixed by the count of terms): `sum<F>(terms, n, setup)` is its
// value for terms[0 .. n-1] in F (a stochastic mode's draws keyed by
// `setup`, the method and n, as the list cut at n keys them). A list's row calls it once; --prefixes once per
// prefix, on the prefix alone, which is what the method gives a user who sums
// that prefix. A method summed as a whole without its entry here is a
// compile error where the list's rows name it.
template <method M>
struct whole_list_algorithm_of;

template <>
struct whole_list_algorithm_of<method::pairwise> {
    template <class F>
    static typename F::value sum(const typename F::value* terms, std::int64_t n, const draw_setup& setup) {
        basic_pairwise_sum<F> tree(n, draws_from<typename F::draws>(setup, descriptor_of(method::pairwise).key,
                                                                    static_cast<std::uint64_t>(n)));
        in_stretches(n, [&](std::int64_t from, std::int64_t count) { tree.add(terms + from, count); });
        return tree.value();
    }
};

template <int K>
struct lanes_algorithm {
    template <class F>
    using in = basic_lanes_sum<F, K>;
};
template <>
struct algorithm_of<method::lanes4> : lanes_algorithm<4> {};
template <>
struct algorithm_of<method::lanes8> : lanes_algorithm<8> {};
template <>
struct algorithm_of<method::lanes16> : lanes_algorithm<16> {};

template <>
struct algorithm_of<method::tree> {
    template <class F>
    using in = basic_power_tree_sum<F>;
};

// Made with its block length B (method_parameters).
template <>
struct algorithm_of<method::blocked> {
    template <class F>
    using in = basic_blocked_sum<F>;
};
