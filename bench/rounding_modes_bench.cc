// What a comparison costs per term in each rounding mode, one thread: a
// series' rows in bfloat16 and binary16 by the term loop (every term through
// every method, the pairwise trees and the exact sum), to nearest and in a
// directed and the stochastic modes; a stochastic trial must run at no less
// than a third of the term loop's terms per second to nearest
// (bench/run-compare times the whole program the same way). Items are terms.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "compare/rows/format_comparison.h"

namespace {

constexpr std::int32_t decades = 6;

void series_in(benchmark::State& state, number_format format, rounding_mode mode) {
    for (auto _ : state) {
        const std::vector<comparison_row> rows =
            compare_series_in({format, mode}, {}, decades, false, {}, evaluation::term_by_term);
        benchmark::DoNotOptimize(rows.back().value);
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
}

void bfloat16_nearest_term_loop(benchmark::State& s) { series_in(s, number_format::bf16, rounding_mode::nearest_even); }
void bfloat16_toward_zero(benchmark::State& s) { series_in(s, number_format::bf16, rounding_mode::toward_zero); }
void bfloat16_stochastic(benchmark::State& s) { series_in(s, number_format::bf16, rounding_mode::stochastic); }
void binary16_nearest_term_loop(benchmark::State& s) { series_in(s, number_format::fp16, rounding_mode::nearest_even); }
void binary16_stochastic(benchmark::State& s) { series_in(s, number_format::fp16, rounding_mode::stochastic); }
void binary32_toward_zero(benchmark::State& s) { series_in(s, number_format::fp32, rounding_mode::toward_zero); }

BENCHMARK(bfloat16_nearest_term_loop)->Unit(benchmark::kMillisecond);
BENCHMARK(bfloat16_toward_zero)->Unit(benchmark::kMillisecond);
BENCHMARK(bfloat16_stochastic)->Unit(benchmark::kMillisecond);
BENCHMARK(binary16_nearest_term_loop)->Unit(benchmark::kMillisecond);
BENCHMARK(binary16_stochastic)->Unit(benchmark::kMillisecond);
BENCHMARK(binary32_toward_zero)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
