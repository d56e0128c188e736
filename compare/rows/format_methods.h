// The methods a row runs side by side over one stream of terms, as the method
// table names them: a group of accumulators fused in one loop
// (fused_accumulators.h), and how their results fill a row.
#pragma once

#include <array>
#include <cstddef>
#include <utility>

#include "compare/methods/accumulators.h"
#include "compare/methods/fused_accumulators.h"
#include "compare/rows/method_algorithms.h"
#include "compare/rows/comparison_row.h"
#include "compare/rows/method_table.h"

namespace method_groups {

template <class Form, const auto& List, class... Extra, std::size_t... I>
fused_accumulators<typename Form::template of<List[I]>..., Extra...> fused_of(std::index_sequence<I...>);

}  // namespace method_groups

// The methods of `List` in the form `Form` names for each (`Form::of<M>`),
// then the accumulators `Extra` that are no method's value, fused in one
// loop.
// In a stochastic mode each method of List draws from its own stream of
// `setup`, named by its key (the same stream whichever group or thread
// runs it); the Extra accumulators round nothing of their own there.
template <class Form, const auto& List, class... Extra>
struct method_group
    : decltype(method_groups::fused_of<Form, List, Extra...>(std::make_index_sequence<List.size()>{})) {
    // Made for the switch `how`, each method with its stream.
    explicit method_group(evaluation how = evaluation::shortcuts, const draw_setup& setup = {})
        : method_group::fused_accumulators(how) {
        streams_from(setup, std::make_index_sequence<List.size()>{});
    }
    // Each method of List's value into its place in `row`.
    void values_into(comparison_row& row) { values_at(row, std::make_index_sequence<List.size()>{}); }

private:
    template <std::size_t... I>
    void streams_from(const draw_setup& setup, std::index_sequence<I...>) {
        (hand_draws(std::get<I>(this->methods), setup.stream(descriptor_of(List[I]).key)), ...);
    }
    template <std::size_t... I>
    void values_at(comparison_row& row, std::index_sequence<I...>) {
        ((row.value[index_of(List[I])] = std::get<I>(this->methods).value()), ...);
    }
};

// Each method's algorithm in the format F.
template <class F>
struct in_format {
    template <method M>
    using of = typename algorithm_of<M>::template in<F>;
};

// Each method's form for the binary32 series' runs.
struct binary32_runs_form {
    template <method M>
    using of = typename algorithm_of<M>::binary32_runs;
};

template <class F, const auto& List, class... Extra>
using streamed_methods = method_group<in_format<F>, List, Extra...>;

// Every method the table sums term by term, in its order.
inline constexpr std::array every_streamed_method = methods_summed_by<summed_by::stream>();

// Every streamed method, and the terms' magnitudes, in the format F: the
// methods of a row in any format but binary32's own paths.
template <class F>
using format_methods = streamed_methods<F, every_streamed_method, basic_magnitude_accumulator<F>>;

// Every method's result of `group` (format_methods, or any group of the
// ordinary and compensated sums with the magnitudes) into `row`, with what
// the ordinary and the compensated sums note about themselves (the other
// methods, the pairwise sum, kept apart for its tree, and the reference are
// the caller's).
template <class F, class Group>
void take_results(Group& group, comparison_row& row) {
    group.values_into(row);
    const auto& compensated = group.template get<basic_compensated_accumulator<F>>();
    const auto& ordinary = group.template get<basic_ordinary_tracker<F>>();
    row.correction = compensated.correction();
    row.correction_changed = compensated.c_changed;
    row.ordinary_changed = ordinary.changed;
    row.ordinary_absorbed = ordinary.absorbed;
    set_ordinary_partials(row, ordinary.partials);
    set_magnitudes(row, group.template get<basic_magnitude_accumulator<F>>().sum.value());
}
