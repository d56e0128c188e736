// How deep a method's summation tree is: the most rounded additions a term
// of n passes through on its way to the sum, which its bound takes
// (error_bounds.h: tree_error_bound, mixed_tree_error_bound).
#pragma once

#include <cstdint>

#include "compare/formats/number_format.h"
#include "compare/methods/format_arithmetic.h"
#include "compare/methods/lanes_sum.h"
#include "compare/methods/numpy_sum.h"
#include "compare/methods/pairwise_sum.h"
#include "compare/methods/power_tree_sum.h"

// Roundings to the format (`own`) and to its wider format (`wide`: only
// numpy's binary16 chunks, summed in binary32, have any).
struct tree_depths {
    std::int64_t own;
    std::int64_t wide;
};

using depths_of = tree_depths (*)(std::int64_t n, number_format format);

inline tree_depths pairwise_depths(std::int64_t n, number_format) { return {pairwise_sum::rounding_depth(n), 0}; }

inline tree_depths numpy_depths_in(std::int64_t n, number_format format) {
    return with_arithmetic_of(format, [n](auto f) {
        const numpy_depths d = basic_numpy_sum<decltype(f)>::rounding_depths(n);
        return tree_depths{d.own, d.wide};
    });
}

template <int K>
tree_depths lanes_depths(std::int64_t n, number_format) {
    return {basic_lanes_sum<binary32_arithmetic, K>::rounding_depth(n), 0};
}

inline tree_depths power_tree_depths(std::int64_t n, number_format) {
    return {basic_power_tree_sum<binary32_arithmetic>::rounding_depth(n), 0};
}
