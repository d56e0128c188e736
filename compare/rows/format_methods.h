// The methods a comparison in any format runs side by side over one stream of
// terms, and how their results fill a row: one list for the data lists and
// the series alike.
#pragma once

#include "compare/methods/accumulators.h"
#include "compare/methods/fused_accumulators.h"
#include "compare/methods/method.h"
#include "compare/rows/comparison_row.h"

template <class F>
using format_methods = fused_accumulators<basic_compensated_accumulator<F>, basic_ordinary_tracker<F>,
                                          basic_kahan_accumulator<F>, basic_neumaier_accumulator<F>,
                                          basic_sum_k3_accumulator<F>, basic_wider_accumulator<F>,
                                          basic_magnitude_accumulator<F>>;

// Every method's result of `group` into `row` (the pairwise sum, kept apart
// for its tree, is the caller's).
template <class F>
void take_results(format_methods<F>& group, comparison_row& row) {
    const auto& compensated = group.template get<basic_compensated_accumulator<F>>();
    const auto& ordinary = group.template get<basic_ordinary_tracker<F>>();
    const auto& wider = group.template get<basic_wider_accumulator<F>>();
    row.value[index_of(method::ordinary)] = ordinary.value();
    row.value[index_of(method::compensated)] = compensated.value();
    row.correction = compensated.correction();
    row.correction_changed = compensated.c_changed;
    row.ordinary_changed = ordinary.changed;
    row.ordinary_absorbed = ordinary.absorbed;
    set_ordinary_partials(row, ordinary.partials);
    row.value[index_of(method::kahan)] = group.template get<basic_kahan_accumulator<F>>().value();
    row.value[index_of(method::neumaier)] = group.template get<basic_neumaier_accumulator<F>>().value();
    row.value[index_of(method::sum_k3)] = group.template get<basic_sum_k3_accumulator<F>>().value();
    row.value[index_of(method::binary64)] = wider.value();
    set_magnitudes(row, group.template get<basic_magnitude_accumulator<F>>().sum.value());
}
