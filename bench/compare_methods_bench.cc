// What each method of sumerr-compare costs per term, one thread, over the
// harmonic terms in blocks as the comparison streams them (the terms of a
// block generated beforehand, so that only the method is timed), and the two
// groups the comparison runs on its two threads. Items are terms.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "compare/methods/accumulators.h"
#include "compare/methods/blocked_sum.h"
#include "compare/methods/fused_accumulators.h"
#include "compare/methods/lanes_sum.h"
#include "compare/methods/numpy_sum.h"
#include "compare/methods/power_tree_sum.h"
#include "compare/shortcuts/list_chain_sums.h"
#include "compare/methods/pairwise_sum.h"
#include "compare/methods/series_terms.h"
#include "engine/exact_accumulator.h"

namespace {

constexpr std::int32_t block = series_block_terms;
constexpr std::int64_t blocks = 1 << 12;  // 8.4 million terms an iteration

const std::vector<binary32>& harmonic_block() {
    static const std::vector<binary32> terms = [] {
        std::vector<binary32> t(block);
        series_terms(1000001, block, false, t.data());
        return t;
    }();
    return terms;
}

template <class... Methods>
void fused(benchmark::State& state) {
    const binary32* terms = harmonic_block().data();
    for (auto _ : state) {
        fused_accumulators<Methods...> group;
        for (std::int64_t b = 0; b < blocks; ++b) group.take(terms, 1 + b * block, block);
        benchmark::DoNotOptimize(group);
    }
    state.SetItemsProcessed(state.iterations() * blocks * block);
}

// A sum made for its count: the pairwise tree, numpy's chunks of trees.
template <class Tree>
void tree(benchmark::State& state) {
    const binary32* terms = harmonic_block().data();
    for (auto _ : state) {
        Tree sum(blocks * block);
        for (std::int64_t b = 0; b < blocks; ++b) sum.add(terms, block);
        benchmark::DoNotOptimize(sum.value());
    }
    state.SetItemsProcessed(state.iterations() * blocks * block);
}

// A data list's two threads: the methods on the ordinary sum's chain in one
// loop (each block a list of its own); Kahan's and SumK inside the exact
// sum's loop.
void list_chain(benchmark::State& state) {
    const binary32* terms = harmonic_block().data();
    for (auto _ : state) {
        for (std::int64_t b = 0; b < blocks; ++b) benchmark::DoNotOptimize(list_chain_sums_of(terms, block));
    }
    state.SetItemsProcessed(state.iterations() * blocks * block);
}

void list_exact_kahan_sum_k(benchmark::State& state) {
    const binary32* terms = harmonic_block().data();
    for (auto _ : state) {
        exact_accumulator exact;
        kahan_accumulator kahan;
        sum_k3_accumulator sum_k;
        kahan.start(terms[0]);
        sum_k.start(terms[0]);
        for (std::int64_t b = 0; b < blocks; ++b) {
            exact.add_beside(terms, block, [&](binary32 x, std::int64_t j) {
                kahan.add(x, j);
                sum_k.add(x, j);
            });
        }
        benchmark::DoNotOptimize(exact.value());
        benchmark::DoNotOptimize(kahan.value());
        benchmark::DoNotOptimize(sum_k.value());
    }
    state.SetItemsProcessed(state.iterations() * blocks * block);
}

void generation(benchmark::State& state) {
    std::vector<binary32> out(block);
    for (auto _ : state) {
        for (std::int64_t b = 0; b < blocks; ++b)
            series_terms(state.range(1) + b * block, block, state.range(0) != 0, out.data(),
                         state.range(2) != 0 ? evaluation::shortcuts : evaluation::term_by_term);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * blocks * block);
}

}  // namespace

BENCHMARK(fused<compensated_accumulator>)->Name("tracked ordinary and compensated");
BENCHMARK(fused<kahan_accumulator>)->Name("Kahan");
BENCHMARK(fused<neumaier_accumulator>)->Name("Neumaier");
BENCHMARK(fused<sum_k3_accumulator>)->Name("SumK, K = 3");
BENCHMARK(fused<binary64_accumulator>)->Name("binary64");
BENCHMARK(tree<pairwise_sum>)->Name("pairwise");
// The orders summed only when --methods names them.
BENCHMARK(tree<numpy_sum>)->Name("numpy");
BENCHMARK(fused<basic_lanes_sum<binary32_arithmetic, 4>>)->Name("lanes:4");
BENCHMARK(fused<basic_lanes_sum<binary32_arithmetic, 8>>)->Name("lanes:8");
BENCHMARK(fused<basic_lanes_sum<binary32_arithmetic, 16>>)->Name("lanes:16");
BENCHMARK(fused<basic_power_tree_sum<binary32_arithmetic>>)->Name("tree");
BENCHMARK(fused<basic_blocked_sum<binary32_arithmetic>>)->Name("blocked, B = 128");
// Arguments: alternating, the first index (from 2^29 the terms come in runs
// of 64), runs (1) or a division per term (0).
BENCHMARK(generation)
    ->Name("term generation")
    ->ArgsProduct({{0, 1}, {1, 1 << 29}, {0, 1}});
// The series: the first thread also runs sumerr's pass; the second, the pairwise sums.
BENCHMARK(fused<neumaier_accumulator, binary64_accumulator>)->Name("series, first thread");
BENCHMARK(fused<kahan_accumulator, sum_k3_accumulator>)->Name("series and list, second thread");
// A data list: the chain's methods and the pairwise sum on one thread, the
// exact sum with Kahan's and SumK on the other.
BENCHMARK(list_chain)->Name("list, first thread: the ordinary sum's chain");
BENCHMARK(list_exact_kahan_sum_k)->Name("list, second thread: exact sum, Kahan and SumK");

// The four in one loop on one thread: less processor time than the two
// groups together, but not half of it, so two threads finish sooner.
BENCHMARK(fused<neumaier_accumulator, binary64_accumulator, kahan_accumulator, sum_k3_accumulator>)
    ->Name("all four, one loop");
BENCHMARK_MAIN();
