// Values per second of the free-form reader filling a term array, against a
// plain strtod loop (with a cast to binary32) over the same text: one million
// values, eight to a record, over a wide range of magnitudes. The argument is
// the number of significant digits printed: 9, as a data file of measurements
// would hold them (the quick conversion), or 25, more than the quick
// conversion takes (every value goes through the exact comparison).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "recio/input/list_reader.h"

namespace {

constexpr std::size_t value_count = 1000000;

std::string generate_text(int digits) {
    std::mt19937_64 rng(20240601);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-12, 12);
    std::string out;
    char buffer[40];
    for (std::size_t i = 0; i < value_count; ++i) {
        const auto x = static_cast<float>(mantissa(rng) * std::pow(10.0, exponent(rng)));
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(x));
        out += buffer;
        out += (i % 8 == 7) ? '\n' : ' ';
    }
    return out;
}

const std::string& generated_text(int digits) {
    if (digits == 9) {
        static const std::string nine = generate_text(9);
        return nine;
    }
    static const std::string many = generate_text(25);
    return many;
}

// Records of an in-memory text, split on LF, handed out without copies.
class memory_source : public record_source {
public:
    explicit memory_source(std::string_view text) : rest_(text) {}
    std::string_view next_record(bool free_form) override { return next_record_or_fail(free_form, 24); }
    std::string_view next_record_or_fail(bool, int failure_at_end) override {
        if (rest_.empty()) fail(failure_at_end);
        const std::size_t lf = rest_.find('\n');
        const std::string_view r = rest_.substr(0, lf);
        rest_ = lf == std::string_view::npos ? std::string_view{} : rest_.substr(lf + 1);
        return r;
    }
    [[noreturn]] void fail(int number) override {
        std::fprintf(stderr, "benchmark input failed with %d\n", number);
        std::abort();
    }

private:
    std::string_view rest_;
};

void list_reader(benchmark::State& state) {
    const std::string& text = generated_text(static_cast<int>(state.range(0)));
    std::vector<binary32> terms(value_count);
    list_scan_state scan;
    for (auto _ : state) {
        memory_source source(text);
        begin_list_read(scan, source);
        read_list_item(scan, source, binary32_array_item(terms.data(), terms.size()));
        end_list_read(scan);
        benchmark::DoNotOptimize(terms.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * value_count));
}
BENCHMARK(list_reader)->Arg(9)->Arg(25)->Unit(benchmark::kMillisecond);

void strtod_loop(benchmark::State& state) {
    const std::string& text = generated_text(static_cast<int>(state.range(0)));
    std::vector<binary32> terms(value_count);
    for (auto _ : state) {
        const char* p = text.c_str();
        for (std::size_t i = 0; i < value_count; ++i) {
            char* end;
            terms[i] = static_cast<binary32>(std::strtod(p, &end));
            p = end;
        }
        benchmark::DoNotOptimize(terms.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * value_count));
}
BENCHMARK(strtod_loop)->Arg(9)->Arg(25)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
