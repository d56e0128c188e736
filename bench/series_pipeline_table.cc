// The series table as sumerr computed it before it summed all rows in one
// pass: each decade on its own from term 1, through the software pipeline,
// with the terms stored in a term array of 10^N elements (4 x 10^N bytes,
// created as sumerr creates it). Prints each row as it is formed.
//
// Usage: series_pipeline_table N [alt]    (1 <= N <= 9)
#include <cstdint>
#include <cstdio>

#include "bench/series_args.h"
#include "engine/series/series.h"
#include "recio/failure/allocate_array.h"

int main(int argc, char** argv) {
    series_args args;
    if (!parse_series_args(argc, argv, "series_pipeline_table", args)) return 2;
    const int decades = args.decades;
    const bool alternating = args.alternating;
    std::int32_t t = 1;
    for (int k = 0; k < decades; ++k) t *= 10;
    binary32* terms = allocate_array(t);
    t = 1;
    for (int k = 1; k <= decades; ++k) {
        t *= 10;
        const series_decade d = sum_series_decade(t, alternating, terms);
        std::printf("%d %a %a %a %.17g\n", k, static_cast<double>(d.compensated.sum),
                    static_cast<double>(d.compensated.correction), static_cast<double>(d.sums.ordinary),
                    static_cast<double>(d.sums.exact));
    }
    return 0;
}
