#include "engine/series/series_binades.h"

#include <algorithm>

#include "engine/series/series_significands.h"

// THE EXACT SUM, BINADE BY BINADE
//
// Terms. From 2^24 on, binary32(i) = J q for an index i, with q = 2^p the
// spacing of the binade 2^e <= binary32(i) < 2^(e+1) (p = e - 23 >= 1) and
// the significand J in [2^23, 2^24) (series_runs.h). For i <= 10^9,
// binary32(i) <= 10^9 < 2^30, so p <= 6. The term magnitude is 1 / (J q)
// rounded to binary32. J is a binary32 integer (below 2^24), and 1 / J lies
// in [2^-24, 2^-23]; dividing it by q <= 2^6 keeps it above 2^-30, in the
// normal range, where a division by a power of two is a change of exponent
// that rounding commutes with. So the magnitude is y(J) / q, with y(J) = 1 / J
// rounded to binary32: one value for each J, whatever the binade. y(J) lies
// in [2^-24, 2^-23] too (rounding is monotonic and both ends are binary32),
// where binary32 values are multiples of 2^-47: Y(J) = y(J) 2^47 is an
// integer in [2^23, 2^24]. In the fixed point's unit 2^-53
// (series_fixed_point.h) the magnitude is Y(J) 2^(6 - p), an integer.
//
// Runs. The run of J ends at hi(J) = J q + q/2 - (1 if J is odd, else 0)
// (series_runs.cc), and for J > 2^23 starts after hi(J - 1): it counts
// hi(J) - hi(J - 1) = q + 1 terms for even J and q - 1 for odd J, that is
// q + (-1)^J. (The run of J = 2^23 starts in the binade below, with another
// count.)
//
// A binade's part a..b of the indices. Its first and last runs, J = ja and
// J = jb, which the range may cut and which may be the run of 2^23, are
// taken as they stand: n terms of one magnitude add n of it (harmonic) or,
// with alternating signs, nothing when n is even and the first term's sign
// (+ for an odd index) when n is odd. The runs between, J = ja + 1 .. jb - 1,
// are whole and above 2^23:
//
//   harmonic:    sum (q + (-1)^J) Y(J) 2^(6-p)
//                  = 2^6 sum Y(J) + 2^(6-p) sum (-1)^J Y(J);
//   alternating: every count q +- 1 is odd (q is even), so each run adds its
//                first term's sign once; and after a run of an odd count the
//                next starts on an index of the other parity, so those signs
//                alternate from w0, the sign of the first run between (that
//                of the index hi(ja) + 1): w(J) = w0 (-1)^(J - ja - 1), and
//                the sum is w0 (-1)^(ja + 1) 2^(6-p) sum (-1)^J Y(J).
//
// So a binade's part follows from two sums over a range of J, `plain`
// (sum Y(J)) and `alternate` (sum (-1)^J Y(J)), which are the same in every
// binade. All of it is integer arithmetic: each sum has at most 2^23 values
// of at most 2^24, so |sums| <= 2^47 and 2^6 times that <= 2^53; the parts
// are sums of some of the terms, below 2^58 units in magnitude
// (series_fixed_point.h): int64 holds every step exactly, and integers add
// the same in any order, so the total is the exact sum the run-by-run
// reference forms.
//
// The table. The sums over J = 2^23 .. j - 1 (prefixes) are kept for every
// j = 2^23 + k 2^12, formed once in 2^23 binary32 divisions; the sums over
// j0 .. j1 - 1 are prefix(j1) - prefix(j0), each prefix a table entry plus
// fewer than 2^12 values of J from there.
//
// Lanes. The sums of a stretch of J are formed 8 at a time with GCC's
// vector extensions: J in binary32 lanes (integers below 2^24, exact), one
// correctly rounded binary32 division per lane (the one scalar code would
// do: -ffp-contract=off, -fno-fast-math), the product by 2^47 exact, its
// conversion to int32 exact (<= 2^24). The lanes add in int32 for at most
// 64 rows (64 x 2^24 = 2^30) before they are widened. A stretch starts on an
// even J, so lane l holds the J of l's parity.
namespace {

constexpr int table_step_bits = 12;
constexpr std::int32_t table_step = std::int32_t{1} << table_step_bits;
constexpr int table_size = (significand_end - significand_low) / table_step + 1;

inline void add_one(significand_sums& s, std::int32_t j) {
    const std::int32_t y = scaled_inverse(j);
    s.plain += y;
    s.alternate += (j & 1) != 0 ? -y : y;
}

typedef binary32 lanes_f __attribute__((vector_size(32)));
typedef std::int32_t lanes_i __attribute__((vector_size(32)));
constexpr int lane_count = 8;
constexpr int rows_per_widening = 64;

// The sums over j0 .. j1 - 1, 8 lanes at a time where whole rows of 8 fit.
significand_sums sums_over(std::int32_t j0, std::int32_t j1) {
    significand_sums s;
    std::int32_t j = j0;
    if ((j & 1) != 0 && j < j1) add_one(s, j++);
    lanes_f jf;
    for (int l = 0; l < lane_count; ++l) jf[l] = static_cast<binary32>(j + l);
    const lanes_f step = {8, 8, 8, 8, 8, 8, 8, 8};
    const lanes_f scale = {0x1p47f, 0x1p47f, 0x1p47f, 0x1p47f, 0x1p47f, 0x1p47f, 0x1p47f, 0x1p47f};
    const lanes_f one = {1, 1, 1, 1, 1, 1, 1, 1};
    while (j1 - j >= lane_count) {
        const int rows = static_cast<int>(std::min<std::int32_t>(rows_per_widening, (j1 - j) / lane_count));
        lanes_i acc = {};
        for (int r = 0; r < rows; ++r) {
            acc += __builtin_convertvector((one / jf) * scale, lanes_i);
            jf += step;
        }
        for (int l = 0; l < lane_count; l += 2) {
            s.plain += std::int64_t{acc[l]} + acc[l + 1];
            s.alternate += std::int64_t{acc[l]} - acc[l + 1];
        }
        j += rows * lane_count;
    }
    for (; j < j1; ++j) add_one(s, j);
    return s;
}

struct prefix_table {
    significand_sums at[table_size];  // at[k]: over 2^23 .. 2^23 + k 2^12 - 1

    prefix_table() {
        for (int k = 1; k < table_size; ++k) {
            const std::int32_t lo = significand_low + (k - 1) * table_step;
            const significand_sums d = sums_over(lo, lo + table_step);
            at[k].plain = at[k - 1].plain + d.plain;
            at[k].alternate = at[k - 1].alternate + d.alternate;
        }
    }

    significand_sums prefix(std::int32_t j) const {
        const std::int32_t k = (j - significand_low) >> table_step_bits;
        const std::int32_t base = significand_low + k * table_step;
        significand_sums s = at[k];
        if (j > base) {
            const significand_sums d = sums_over(base, j);
            s.plain += d.plain;
            s.alternate += d.alternate;
        }
        return s;
    }
};

const prefix_table& table() {
    static const prefix_table t;  // built once, on first use, by whichever thread comes first
    return t;
}

// Terms lo..hi of one run of significand j: as they stand.
std::int64_t edge_run(std::int32_t lo, std::int32_t hi, std::int32_t j, int p, bool alternating) {
    const std::int64_t n = hi - lo + 1;
    const std::int64_t weight = !alternating ? n : (n & 1) == 0 ? 0 : (lo & 1) != 0 ? 1 : -1;
    return weight * (std::int64_t{scaled_inverse(j)} << (6 - p));
}

// Terms a..b, all in one binade (of spacing 2^p).
std::int64_t binade_part(std::int32_t a, std::int32_t b, bool alternating) {
    const run_of first = run_of_index(a), last = run_of_index(b);
    const int p = first.p;
    const std::int32_t ja = first.j, jb = last.j;
    if (ja == jb) return edge_run(a, b, ja, p, alternating);
    std::int64_t total =
        edge_run(a, run_end(ja, p), ja, p, alternating) + edge_run(run_end(jb - 1, p) + 1, b, jb, p, alternating);
    if (jb - ja >= 2) {
        const significand_sums s = significand_sums_from_table(ja + 1, jb);
        if (!alternating) {
            total += s.plain * 64 + s.alternate * (std::int64_t{1} << (6 - p));
        } else {
            const bool w0_plus = ((run_end(ja, p) + 1) & 1) != 0;  // w0 = +1 for an odd first index
            const bool j0_even = ((ja + 1) & 1) == 0;
            const std::int64_t part = s.alternate * (std::int64_t{1} << (6 - p));
            total += w0_plus == j0_even ? part : -part;
        }
    }
    return total;
}

}  // namespace

significand_sums significand_sums_one_by_one(std::int32_t j0, std::int32_t j1) {
    significand_sums s;
    for (std::int32_t j = j0; j < j1; ++j) add_one(s, j);
    return s;
}

significand_sums significand_sums_from_table(std::int32_t j0, std::int32_t j1) {
    const prefix_table& t = table();
    const significand_sums hi = t.prefix(j1), lo = t.prefix(j0);
    return {hi.plain - lo.plain, hi.alternate - lo.alternate};
}

std::int64_t exact_sum_by_binades(std::int32_t a, std::int32_t b, bool alternating) {
    std::int64_t total = 0;
    for (std::int32_t i = a; i <= b;) {
        // The binade of binary32(i) ends with the run of its last significand.
        const int p = run_of_index(i).p;
        const std::int32_t hi = std::min(b, run_end(significand_end - 1, p));
        total += binade_part(i, hi, alternating);
        i = hi + 1;
    }
    return total;
}
