#include "compare/rows/term_loop_costs.h"

namespace {

// What one term through every method costs on the plain path, in seconds:
// `sumerr-compare --term-by-term --format F` on a harmonic series of 8
// decades, on one processor of the machine the figures of docs/performance.md
// were taken on (binary16 9.3 s, bfloat16 9.0 s since their rounding
// multiplies by a power of two where it called ldexp, binary32 1.27 s,
// binary64 3.33 s of processor time for 10^8 terms: its wider sum adds in
// binary128 itself there; of 7 decades, 1.1 10^7 terms, e4m3 0.48 s, e5m2
// 0.93 s, tf32 0.91 s, and a custom format of 25 bits, whose rows beyond
// 10^9 are not all by runs, 2.01 s for 10^7 terms). Beside it, what one term
// through the methods summed only when asked for costs (order_sums.h), all
// six of them: the processor time of `sumerr-compare --methods all --format
// F` on the same series less that of the run without them (binary16 2.3 s,
// bfloat16 3.9 s, binary32 0.33 s, binary64 0.46 s, e4m3 0.97 s (its terms
// NaN from 465 on), e5m2 1.55 s, tf32 1.99 s for 1.1 10^8 terms;
// custom:25,-100,100 0.80 s for 1.1 10^7; numpy's counted once a row). Used
// only for the note of a method not computed: never for a value.
struct term_cost {
    number_format format;
    double seconds_per_term;
    double order_seconds_per_term;
};
constexpr term_cost term_costs[] = {
    {number_format::fp16, 9.3e-8, 2.1e-8},
    {number_format::bf16, 9.0e-8, 3.5e-8},
    {number_format::fp32, 1.27e-8, 3.0e-9},
    {number_format::fp64, 3.33e-8, 4.2e-9},
    {number_format::e4m3, 4.3e-8, 8.7e-9},
    {number_format::e5m2, 8.4e-8, 1.4e-8},
    {number_format::tf32, 8.2e-8, 1.8e-8},
    {number_format::custom, 2.0e-7, 7.2e-8},
};

}  // namespace

double term_loop_seconds(number_format format, std::int64_t terms, bool orders) {
    for (const term_cost& c : term_costs)
        if (c.format == format) return (orders ? c.order_seconds_per_term : c.seconds_per_term) * static_cast<double>(terms);
    return 0;
}
