// The binary64 ordinary sum of a series by ranges of one step, side by side
// with the plain term loop of its tracker: both to 10^P (P <= 10, the loop
// about 5 ns a term here), the ranges on to 10^N, every decade's record
// printed and the two held against each other field by field; or, with
// `stop`, where the sum stops changing. Processor time of each, as
// std::clock counts it. Not run in CI: 10^10 terms by the loop take about
// a minute a series.
//
// Usage: ordinary_series_bench N [alt] [P]    (1 <= N <= 15, 0 <= P <= min(N, 10); P defaults to 0)
//        ordinary_series_bench stop [alt]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "base/binary_parts.h"
#include "compare/methods/format_arithmetic.h"
#include "compare/shortcuts/ordinary_series.h"

namespace {

double seconds_since(std::clock_t start) { return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC; }

bool same(const ordinary_series_state& a, const ordinary_series_state& b) {
    return bits_of(a.value) == bits_of(b.value) && a.changed == b.changed && a.absorbed == b.absorbed &&
           a.partials.value() == b.partials.value();
}

int usage() {
    std::fprintf(stderr, "usage: ordinary_series_bench N [alt] [P]    (1 <= N <= 15, 0 <= P <= min(N, 10))\n"
                         "       ordinary_series_bench stop [alt]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using F = binary64_arithmetic;
    if (argc < 2) return usage();
    bool alternating = false;
    int plain_decades = 0;
    for (int k = 2; k < argc; ++k) {
        if (std::strcmp(argv[k], "alt") == 0) {
            alternating = true;
        } else {
            plain_decades = std::atoi(argv[k]);
        }
    }
    if (std::strcmp(argv[1], "stop") == 0) {
        const std::clock_t start = std::clock();
        const ordinary_series_stop stop = ordinary_series_stop_of<F>(alternating);
        std::printf("%s: stops %s, last change at term %lld, value %.17g (%a); %.3f s\n",
                    alternating ? "alternating" : "harmonic", stop.stops ? "yes" : "no",
                    static_cast<long long>(stop.last_change), stop.value, stop.value, seconds_since(start));
        return 0;
    }
    const int decades = std::atoi(argv[1]);
    if (decades < 1 || decades > 15 || plain_decades < 0 || plain_decades > std::min(decades, 10)) return usage();
    std::vector<std::int64_t> ends, plain_ends;
    for (std::int64_t n = 10; static_cast<int>(ends.size()) < decades; n *= 10) {
        ends.push_back(n);
        if (static_cast<int>(ends.size()) <= plain_decades) plain_ends.push_back(n);
    }
    std::clock_t start = std::clock();
    const auto ranges = ordinary_series<F>(alternating, ends, evaluation::shortcuts);
    const double ranges_time = seconds_since(start);
    start = std::clock();
    const auto plain = ordinary_series<F>(alternating, plain_ends, evaluation::term_by_term);
    const double plain_time = seconds_since(start);
    bool agree = true;
    for (std::size_t k = 0; k < ends.size(); ++k) {
        const bool checked = k < plain.size();
        const bool ok = !checked || same(ranges[k], plain[k]);
        agree = agree && ok;
        std::printf("10^%-2zu %.17g changed %lld absorbed %lld%s\n", k + 1, ranges[k].value,
                    static_cast<long long>(ranges[k].changed), static_cast<long long>(ranges[k].absorbed),
                    checked ? (ok ? "  (the loop's)" : "  DIFFERS FROM THE LOOP") : "");
    }
    std::printf("%s: ranges to 10^%d %.3f s; term loop to 10^%d %.3f s\n", alternating ? "alternating" : "harmonic",
                decades, ranges_time, plain_decades, plain_time);
    return agree ? 0 : 1;
}
