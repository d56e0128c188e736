// Fields per second of the general field: binary32 values in 15/7, as the
// sums and corrections of the tables show them, and binary128 values in 17/8,
// as the exact sums show them; 100000 values over a wide range of magnitudes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "recio/convert/fields.h"

namespace {

constexpr std::size_t value_count = 100000;

const std::vector<binary32>& singles() {
    static const std::vector<binary32> values = [] {
        std::mt19937_64 rng(20240602);
        std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
        std::uniform_int_distribution<int> exponent(-12, 12);
        std::vector<binary32> out(value_count);
        for (binary32& x : out) x = static_cast<binary32>(mantissa(rng) * std::pow(10.0, exponent(rng)));
        return out;
    }();
    return values;
}

// Sums of two of the values above: binary128 numbers with up to some 80
// significant bits, as exact sums of binary32 terms are.
const std::vector<binary128>& exacts() {
    static const std::vector<binary128> values = [] {
        const std::vector<binary32>& s = singles();
        std::vector<binary128> out(value_count);
        for (std::size_t i = 0; i < value_count; ++i) {
            out[i] = static_cast<binary128>(static_cast<double>(s[i])) +
                     static_cast<binary128>(static_cast<double>(s[(i + 1) % value_count]));
        }
        return out;
    }();
    return values;
}

template <class T>
void general_field(benchmark::State& state, const std::vector<T>& values, int w, int d) {
    for (auto _ : state) {
        for (const T x : values) benchmark::DoNotOptimize(format_general(x, w, d));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * values.size()));
}

void single_15_7(benchmark::State& state) { general_field(state, singles(), 15, 7); }
void exact_17_8(benchmark::State& state) { general_field(state, exacts(), 17, 8); }
BENCHMARK(single_15_7)->Unit(benchmark::kMillisecond);
BENCHMARK(exact_17_8)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
