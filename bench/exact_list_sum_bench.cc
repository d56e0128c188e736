// The exact sum of a data list: the exact accumulator, beside the sequential
// binary128 rule it replaced where the terms span more than 113 bits, and the
// ordinary binary32 loop for scale. 10^7 values between 1e-6 and 1e6 in
// magnitude, as bench/make_list.py writes them; items are terms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/list_sums.h"

namespace {

const std::vector<binary32>& values() {
    static const std::vector<binary32> terms = [] {
        std::mt19937_64 rng(20261214);
        std::uniform_real_distribution<double> mantissa(1.0, 10.0);
        std::uniform_int_distribution<int> decade(-6, 5);
        std::vector<binary32> t(10000000);
        for (binary32& v : t) {
            v = static_cast<binary32>(mantissa(rng) * std::pow(10.0, decade(rng)));
            if (rng() & 1) v = -v;
        }
        return t;
    }();
    return terms;
}

template <class Sum>
void run(benchmark::State& state, Sum sum) {
    const std::vector<binary32>& t = values();
    const auto n = static_cast<std::int32_t>(t.size());
    for (auto _ : state) benchmark::DoNotOptimize(sum(n, t.data()));
    state.SetItemsProcessed(state.iterations() * n);
}

void exact(benchmark::State& state) { run(state, exact_sum_list); }
void sequential(benchmark::State& state) { run(state, exact_sum_list_sequential); }
void ordinary(benchmark::State& state) { run(state, ordinary_sum_list); }

}  // namespace

BENCHMARK(exact)->Unit(benchmark::kMillisecond);
BENCHMARK(sequential)->Unit(benchmark::kMillisecond);
BENCHMARK(ordinary)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
