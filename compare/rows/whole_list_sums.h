// The methods a list's rows sum as a whole (summed_by::tree in the method
// table: the pairwise tree), each once for every row, on the row's own
// prefix of the list: a tree's shape follows the count of its terms, so no
// state of one prefix's tree is another's. The sums are shared out among
// any number of threads at once.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include "base/stop_request.h"
#include "compare/rows/comparison_row.h"
#include "compare/rows/method_algorithms.h"
#include "compare/rows/method_table.h"

// Every method the table sums as a whole, in its order.
inline constexpr std::array every_whole_list_method = methods_summed_by<summed_by::tree>();

template <class F>
class whole_list_sums {
public:
    using V = typename F::value;

    // Row j's sums are of terms[0 .. rows[j].terms - 1]; a stochastic mode's
    // draws keyed by `setup`.
    whole_list_sums(const V* terms, std::span<comparison_row> rows, const draw_setup& setup = {})
        : terms_(terms), rows_(rows), setup_(setup) {}

    // How many sums there are: one per method and row.
    std::int64_t count() const { return static_cast<std::int64_t>(rows_.size() * methods); }

    // Takes sums until none is left, each into its row's place (the rows'
    // other fields are never touched). Any number of threads may work at
    // once: each sum is taken by one of them, the same whichever. The
    // longest prefixes go first, so that no thread is left with a long sum
    // at the end while the others wait. A stop (base/stop_request.h) is seen
    // before each sum and inside it: the others then stop at theirs.
    void work() {
        for (std::int64_t i = next_.fetch_add(1, std::memory_order_relaxed); i < count();
             i = next_.fetch_add(1, std::memory_order_relaxed)) {
            stop_point();
            const auto task = static_cast<std::size_t>(i);
            comparison_row& row = rows_[rows_.size() - 1 - task / methods];
            sum_into(task % methods, row, std::make_index_sequence<methods>{});
        }
    }

private:
    static constexpr std::size_t methods = every_whole_list_method.size();

    template <std::size_t... I>
    void sum_into(std::size_t which, comparison_row& row, std::index_sequence<I...>) {
        constexpr auto& list = every_whole_list_method;
        ((which == I ? (void)(row.value[index_of(list[I])] =
                                  whole_list_algorithm_of<list[I]>::template sum<F>(terms_, row.terms, setup_))
                     : void()),
         ...);
    }

    const V* terms_;
    std::span<comparison_row> rows_;
    draw_setup setup_;
    std::atomic<std::int64_t> next_{0};
};
