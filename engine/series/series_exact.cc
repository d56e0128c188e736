#include "engine/series/series_exact.h"

#include <algorithm>

#include "base/require.h"
#include "engine/series/series_binades.h"
#include "engine/series/series_fixed_point.h"
#include "engine/series/series_runs.h"

// THE EXACT SUM, RUN BY RUN
//
// Every term magnitude x lies in [2^-30, 1] (series_fixed_point.h).
//
// Pieces. The range a..b is cut into pieces lo..hi with hi <= 2 lo and at
// most 2^24 terms. In a piece, binary32(hi) <= binary32(2 lo) =
// 2 binary32(lo), and so the smallest magnitude x_min = 1 / binary32(hi) >=
// (1 / binary32(lo)) / 2 = x_max / 2 (rounding is monotonic and commutes with
// halving); every magnitude is a multiple of g = ulp(x_min) > x_min * 2^-24.
// A run of the piece adds
// weight * x: its count for the harmonic series, and for the alternating one
// the sum of its alternating signs (0 for an even count, else the sign of its
// first term: + for odd indices). Any sum of such products over part of the
// piece, in any order and grouping, is a multiple of g and at most
// 2^24 x_max <= 2^25 x_min < 2^49 g in magnitude: it is a
// binary64 number. So every binary64 product weight * x (x exactly widened)
// and every addition of them below, lane by lane and then across lanes, is
// exact, and so is the piece's sum.
//
// The whole. A piece's sum, exact in binary64, converts to the fixed point
// exactly and the pieces add there without overflow (series_fixed_point.h).
namespace {

constexpr std::int32_t piece_terms = 1 << 24;

typedef double lanes_d __attribute__((vector_size(16)));
typedef binary32 pair_f __attribute__((vector_size(8)));
typedef std::int32_t pair_i __attribute__((vector_size(8)));

template <class V, class T>
inline V load(const T* p) {
    V v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

double piece_sum(std::int32_t lo, std::int32_t hi, bool alternating) {
    term_runs runs;
    // Four accumulators of two lanes, so that the additions overlap.
    lanes_d acc[4] = {};
    const pair_i one = {1, 1};
    for (std::int32_t i = lo; i <= hi;) {
        i = fill_runs(i, hi, runs);
        // Whole groups of eight; the padding past runs.size holds zero counts.
        for (int k = 0; k < runs.size; k += 8) {
            for (int h = 0; h < 4; ++h) {
                const pair_i count = load<pair_i>(runs.count + k + 2 * h);
                pair_i weight = count;
                if (alternating) {
                    const pair_i first = load<pair_i>(runs.first + k + 2 * h);
                    const pair_i sign = (first & one) != 0 ? one : -one;
                    weight = (count & one) != 0 ? sign : pair_i{};
                }
                const lanes_d x = __builtin_convertvector(load<pair_f>(runs.magnitude + k + 2 * h), lanes_d);
                acc[h] += __builtin_convertvector(weight, lanes_d) * x;
            }
        }
    }
    const lanes_d total = (acc[0] + acc[1]) + (acc[2] + acc[3]);
    return total[0] + total[1];
}

}  // namespace

std::int64_t exact_series_sum(std::int32_t a, std::int32_t b, bool alternating, evaluation how) {
    SUMERR_REQUIRE(1 <= a && a <= b && b <= max_series_index);
    std::int64_t total = 0;
    if (how == evaluation::shortcuts && b >= runs_begin) {
        // From 2^24 on, binade by binade; below, each term is a run of its own.
        total = exact_sum_by_binades(std::max(a, runs_begin), b, alternating);
        if (a >= runs_begin) return total;
        b = runs_begin - 1;
    }
    for (std::int32_t lo = a; lo <= b;) {
        const std::int32_t hi = static_cast<std::int32_t>(
            std::min<std::int64_t>({b, std::int64_t{2} * lo, std::int64_t{lo} + piece_terms - 1}));
        total += series_fixed_from(piece_sum(lo, hi, alternating));
        lo = hi + 1;
    }
    return total;
}
