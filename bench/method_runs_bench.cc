// Kahan's sum and SumK over the series' run stream, terms 1 .. 10^9 (one
// index a run below 2^24, runs of up to 97 equal terms above): the shortcuts
// against the term loop (evaluation::term_by_term), one thread. The runs are filled as
// the comparison would fill them (fill_runs), which the fill-only case times
// alone. Arguments: alternating (0, 1), shortcuts (1) or the term loop (0).
// Items are terms.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "compare/shortcuts/kahan_runs.h"
#include "compare/shortcuts/sum_k3_runs.h"
#include "engine/series/series_runs.h"

namespace {

constexpr std::int32_t last = max_series_index;

// Every run of terms 2 .. last, a batch of runs at a time.
template <class Take>
void each_batch(Take&& take) {
    term_runs runs;
    for (std::int32_t i = 2; i <= last;) {
        i = fill_runs(i, last, runs);
        take(runs);
    }
}

// One method over the whole stream, a batch of runs at a time.
template <class Accumulator>
void method(benchmark::State& state) {
    const bool alternating = state.range(0) != 0;
    for (auto _ : state) {
        Accumulator k;
        k.how = state.range(1) != 0 ? evaluation::shortcuts : evaluation::term_by_term;
        k.start(1.0f);
        each_batch([&](const term_runs& runs) { k.add_runs(runs, alternating); });
        benchmark::DoNotOptimize(k.value());
    }
    state.SetItemsProcessed(state.iterations() * last);
}

void fill_only(benchmark::State& state) {
    for (auto _ : state) {
        std::int64_t runs_filled = 0;
        each_batch([&](const term_runs& runs) { runs_filled += runs.size; });
        benchmark::DoNotOptimize(runs_filled);
    }
    state.SetItemsProcessed(state.iterations() * last);
}

}  // namespace

BENCHMARK(method<kahan_run_accumulator>)->ArgsProduct({{0, 1}, {1, 0}})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(method<sum_k3_run_accumulator>)->ArgsProduct({{0, 1}, {1, 0}})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(fill_only)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
