// Each method's algorithm, by its name: `in<F>` sums in every format F
// (format_arithmetic.h), and where the binary32 series hands a method whole
// runs of equal terms (from 2^24 on), `binary32_runs` is the form that takes
// them. Only the methods that follow the stream of terms one by one have one
// here: the pairwise sum and numpy's are trees (pairwise_sum.h,
// numpy_sum.h) and the reference comes from the exact sum. A streamed method
// without its entry is a compile error where the rows name it.
#pragma once

#include "compare/methods/accumulators.h"
#include "compare/methods/blocked_sum.h"
#include "compare/methods/lanes_sum.h"
#include "compare/methods/power_tree_sum.h"
#include "compare/shortcuts/kahan_runs.h"
#include "compare/methods/method.h"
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
