// A series table of 8 decades computed four ways in process, side by side in
// one run, with the ratios printed at the end:
//
//   floor      each decade from term 1: generate the terms (one binary32
//              division each, the sign for the alternating series), store
//              them and form the ordinary sum, nothing else;
//   reference  each decade from term 1 with one binary128 addition per term
//              and the compensated sum in a separate pass, as the rules read;
//   pipeline   each decade from term 1 in the software pipeline, storing the
//              terms (as the program did before it summed in one pass);
//   sumerr     the one pass over 10^8 terms the program uses (series_pass).
//
// The first three handle 1.1 x 10^8 terms an iteration.
//
// Beside them, the exact sum of the terms 2^24 .. 10^9 (the part of a table
// of 9 decades past the pipeline) both ways: binade by binade in closed form
// (its first call, which builds the table of significand sums, and the calls
// after it) and run by run, the reference.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/compensated_sum.h"
#include "engine/series/series.h"
#include "engine/series/series_exact.h"

namespace {

constexpr int decades = 8;

std::vector<binary32>& term_array() {
    static std::vector<binary32> terms(100000000);
    return terms;
}

__attribute__((noinline)) binary32 floor_decade(std::int32_t t, bool alternating, binary32* terms) {
    binary32 ordinary = 0.0f;
    for (std::int32_t i = 1; i <= t; ++i) {
        const binary32 term = series_term(i, alternating);
        terms[i - 1] = term;
        ordinary = ordinary + term;
    }
    return ordinary;
}

template <class Decade>
void table(benchmark::State& state, Decade decade) {
    const bool alternating = state.range(0) != 0;
    binary32* terms = term_array().data();
    for (auto _ : state) {
        std::int32_t t = 1;
        for (int k = 1; k <= decades; ++k) {
            t *= 10;
            decade(t, alternating, terms);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 111111110);
}

void floor_table(benchmark::State& state) {
    table(state, [](std::int32_t t, bool alt, binary32* terms) { benchmark::DoNotOptimize(floor_decade(t, alt, terms)); });
}

void reference_table(benchmark::State& state) {
    table(state, [](std::int32_t t, bool alt, binary32* terms) {
        series_sums s = generate_series(t, alt, terms);
        compensated_result c = compensated_sum(t, terms, nullptr);
        benchmark::DoNotOptimize(s);
        benchmark::DoNotOptimize(c);
    });
}

void pipeline_table(benchmark::State& state) {
    table(state, [](std::int32_t t, bool alt, binary32* terms) {
        series_decade d = sum_series_decade(t, alt, terms);
        benchmark::DoNotOptimize(d);
    });
}

void sumerr_table(benchmark::State& state) {
    const bool alternating = state.range(0) != 0;
    for (auto _ : state) {
        series_pass pass(alternating);
        for (int k = 1; k <= decades; ++k) {
            series_row row = pass.next_row();
            benchmark::DoNotOptimize(row);
        }
    }
}

constexpr std::int32_t exact_first = runs_begin, exact_last = max_series_index;

// One call only, before any other: the table is built on the first.
void exact_sum_binades_first_call(benchmark::State& state) {
    const bool alternating = state.range(0) != 0;
    for (auto _ : state) benchmark::DoNotOptimize(exact_series_sum(exact_first, exact_last, alternating));
}

void exact_sum_binades(benchmark::State& state) {
    const bool alternating = state.range(0) != 0;
    for (auto _ : state) benchmark::DoNotOptimize(exact_series_sum(exact_first, exact_last, alternating));
}

void exact_sum_run_by_run(benchmark::State& state) {
    const bool alternating = state.range(0) != 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(exact_series_sum(exact_first, exact_last, alternating, evaluation::term_by_term));
}

// Collects each run's real time so the ratios can be printed after the table.
class ratio_reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                medians[r.run_name.function_name + "/" + r.run_name.args] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const char* arg : {"0", "1"}) {
            const std::string kind = arg[0] == '0' ? "harmonic" : "alternating";
            const double pass = medians["sumerr_table/" + std::string(arg)];
            const double pipeline = medians["pipeline_table/" + std::string(arg)];
            const double floor = medians["floor_table/" + std::string(arg)];
            const double ref = medians["reference_table/" + std::string(arg)];
            if (pass > 0 && pipeline > 0 && floor > 0 && ref > 0)
                std::printf("%-11s 8 decades: sumerr / floor = %.3f   sumerr / pipeline = %.3f   reference / sumerr = %.0f\n",
                            kind.c_str(), pass / floor, pass / pipeline, ref / pass);
        }
    }
    std::map<std::string, double> medians;
};

}  // namespace

BENCHMARK(exact_sum_binades_first_call)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(exact_sum_binades)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(exact_sum_run_by_run)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(3)->Iterations(1);
BENCHMARK(floor_table)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)->Iterations(1);
BENCHMARK(pipeline_table)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)->Iterations(1);
BENCHMARK(sumerr_table)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)->Iterations(1);
BENCHMARK(reference_table)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(3)->Iterations(1);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ratio_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
