// Kahan's sum and SumK over the series' run stream, terms 1 .. 10^9 (one
// index a run below 2^24, runs of up to 97 equal terms above): the shortcuts
// against the term loop (run_method), one thread. The runs are filled as
// the comparison would fill them (fill_runs), which the fill-only case times
// alone. Arguments: alternating (0, 1), shortcuts (1) or the term loop (0).
// Items are terms.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "compare/methods/kahan_runs.h"
#include "compare/methods/sum_k3_runs.h"
#include "engine/series_runs.h"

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

// One method over the whole stream, fed each batch by `feed`.
template <class Accumulator, class Feed>
void over_the_runs(benchmark::State& state, Feed&& feed) {
    const bool alternating = state.range(0) != 0;
    for (auto _ : state) {
        Accumulator k;
        k.method = state.range(1) != 0 ? run_method::shortcuts : run_method::term_by_term;
        k.start(1.0f);
        each_batch([&](const term_runs& runs) { feed(k, runs, alternating); });
        benchmark::DoNotOptimize(k.value());
    }
    state.SetItemsProcessed(state.iterations() * last);
}

void kahan(benchmark::State& state) {
    over_the_runs<kahan_run_accumulator>(state, [](kahan_run_accumulator& k, const term_runs& runs, bool alternating) {
        for (int j = 0; j < runs.size; ++j) {
            const binary32 x = runs.magnitude[j];
            if (alternating) {
                k.add_alternating_run((runs.first[j] & 1) != 0 ? x : -x, runs.count[j]);
            } else {
                k.add_run(x, runs.count[j]);
            }
        }
    });
}

void sum_k3(benchmark::State& state) {
    over_the_runs<sum_k3_run_accumulator>(state, [](sum_k3_run_accumulator& k, const term_runs& runs,
                                                    bool alternating) { k.add_runs(runs, alternating); });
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

BENCHMARK(kahan)->ArgsProduct({{0, 1}, {1, 0}})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(sum_k3)->ArgsProduct({{0, 1}, {1, 0}})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(fill_only)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
