#include "compare/shortcuts/binade_frame.h"

#include <algorithm>
#include <cmath>

#include "base/binary_parts.h"
#include "base/processor_features.h"
#include "base/require.h"

namespace {

constexpr std::int64_t lowest_whole = (std::int64_t{1} << 52) + 1;  // S' in [2^52 + 1, 2^53 - 1]
constexpr std::int64_t highest_whole = (std::int64_t{1} << 53) - 1;
constexpr unit_count exact_correction_limit = unit_count{1} << 53;
constexpr std::int32_t plain_block = 2048;

bool same_bits(double a, double b) { return bits_of(a) == bits_of(b); }

}  // namespace

// (q <= 0: a term divided by w = 2^q is then exact, never rounded below the
// subnormals, so its split a = k w + r is exact. The series' sums have
// q <= -47.)
frame_run::frame_run(int spacing_exponent, int unit_exponent) : q(spacing_exponent), unit(unit_exponent) {
    SUMERR_REQUIRE(unit <= q && q <= 0 && q - unit <= widest_spacing_in_units);
}

// A piece of at most `piece` terms is summed in double lanes: every k below
// 2^34 and |r| below 2^39 units, so each lane's sums of k, r and of k times
// a weight below 2^8 stay whole numbers below 2^53, exact in any order. Four
// terms at a time, in vector lanes.
namespace {

constexpr std::int32_t piece = 256;
constexpr double largest_k = 0x1p34;

using lanes = double __attribute__((vector_size(32)));
using lane_bits = std::int64_t __attribute__((vector_size(32)));
constexpr int width = 4;

struct piece_sums {
    double signed_k = 0, k = 0, weighted_k = 0, signed_r = 0, r = 0, zeros = 0, misfits = 0;
};

double total(const lanes& v) { return v[0] + v[1] + v[2] + v[3]; }

// The sums of one piece of n <= piece terms; weighted_k is the sum of
// sigma_j k_j (n - j), j = 0 .. n - 1: the sum of its P_j from 0.
[[gnu::always_inline]] inline piece_sums piece_of(const double* terms, std::int32_t n, double to_spacing,
                                                  double to_units) {
    const lane_bits magnitude_bits = {INT64_MAX, INT64_MAX, INT64_MAX, INT64_MAX};
    const lane_bits sign_bits = ~magnitude_bits;
    const lanes one = {1, 1, 1, 1};
    const lane_bits one_bits = (lane_bits)one;
    const lanes zero = {};
    lanes sk = zero, kk = zero, wk = zero, sr = zero, rr = zero, zs = zero, mf = zero;
    const auto d = static_cast<double>(n);
    lanes weight = {d, d - 1, d - 2, d - 3};
    const lanes fours = {4, 4, 4, 4};
    const auto step = [&](const lanes& t, const lane_bits& live) {
        const lane_bits tb = (lane_bits)t;
        const lane_bits ab = tb & magnitude_bits;
        const lanes x = (lanes)ab * to_spacing;  // a / w, exact
        // The nearest whole number, ties to even: below 2^51, x + 2^52 is
        // rounded to a whole number and taking 2^52 away again is exact.
        const lanes kd = (x + 0x1p52) - 0x1p52;
        const lanes rd = x - kd;  // exact: |rd| <= 1/2
        const lanes ru = rd * to_units;
        const lane_bits rub = (lane_bits)ru & magnitude_bits;
        const lanes abs_ru = (lanes)rub;
        const lane_bits rdb = (lane_bits)rd & magnitude_bits;
        const lanes abs_rd = (lanes)rdb;
        const lane_bits fits = (x < largest_k) & (abs_rd != 0.5) & (((abs_ru + 0x1p52) - 0x1p52) == abs_ru);
        const lane_bits misfit = ~fits & live & one_bits;
        mf += (lanes)misfit;
        const lane_bits signb = (tb & sign_bits) | one_bits;
        const lanes sign = (lanes)signb;  // +-1
        const lanes skd = sign * kd;
        sk += skd;
        kk += kd;
        wk += skd * weight;
        sr += sign * ru;
        rr += ru;
        const lane_bits is_zero = (kd == 0) & live & one_bits;
        zs += (lanes)is_zero;
        weight -= fours;
    };
    const lane_bits all = {-1, -1, -1, -1};
    std::int32_t j = 0;
    for (; j + width <= n; j += width) {
        lanes t;
        __builtin_memcpy(&t, terms + j, sizeof t);
        step(t, all);
    }
    if (j < n) {
        // The last one to three terms, the other lanes +0 (which add 0).
        lanes t = zero;
        lane_bits live = {};
        for (int l = 0; j + l < n; ++l) {
            t[l] = terms[j + l];
            live[l] = -1;
        }
        step(t, live);
    }
    piece_sums s;
    s.signed_k = total(sk);
    s.k = total(kk);
    s.weighted_k = total(wk);
    s.signed_r = total(sr);
    s.r = total(rr);
    s.zeros = total(zs);
    s.misfits = total(mf);
    return s;
}

piece_sums piece_baseline(const double* terms, std::int32_t n, double to_spacing, double to_units) {
    return piece_of(terms, n, to_spacing, to_units);
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] piece_sums piece_avx2(const double* terms, std::int32_t n, double to_spacing,
                                              double to_units) {
    return piece_of(terms, n, to_spacing, to_units);
}
#endif

// The same sums in AVX2's lanes where the processor has them.
piece_sums sums_of_piece(const double* terms, std::int32_t n, double to_spacing, double to_units) {
#if defined(__x86_64__)
    if (processor_has_avx2()) return piece_avx2(terms, n, to_spacing, to_units);
#endif
    return piece_baseline(terms, n, to_spacing, to_units);
}

}  // namespace

void frame_run::take(const double* terms, std::int64_t first_index, std::int32_t n) {
    SUMERR_REQUIRE(n >= 0 && count + n <= longest);
    const double to_spacing = std::ldexp(1.0, -q);
    const double to_units = std::ldexp(1.0, q - unit);
    for (std::int32_t at = 0; at < n && splits; at += piece) {
        const std::int32_t m = std::min(piece, n - at);
        const piece_sums p = sums_of_piece(terms + at, m, to_spacing, to_units);
        if (p.misfits != 0) {
            take_piece_by_term(terms + at, first_index + at, m);
            continue;
        }
        frame_segment& g = segments.back();
        if (g.count == 0) g.first = first_index + at;
        g.prefix_sum += static_cast<unit_count>(m) * g.signed_k + static_cast<unit_count>(p.weighted_k);
        // Within the piece P_j lies between P before it minus the k of its
        // negative terms and plus those of its positive ones.
        const auto piece_k = static_cast<std::int64_t>(p.k), piece_signed_k = static_cast<std::int64_t>(p.signed_k);
        g.lowest_prefix = std::min(g.lowest_prefix, g.signed_k - (piece_k - piece_signed_k) / 2);
        g.highest_prefix = std::max(g.highest_prefix, g.signed_k + (piece_k + piece_signed_k) / 2);
        g.signed_k += piece_signed_k;
        g.k += piece_k;
        g.signed_r += static_cast<std::int64_t>(p.signed_r);
        g.r += static_cast<std::int64_t>(p.r);
        g.zero_k += static_cast<std::int64_t>(p.zeros);
        g.count += m;
        note_last_nonzero(terms + at, first_index + at, m, p.zeros == m, g);
    }
    count += n;
}

// The piece's last terms with k != 0 and with r != 0 into g, from its end
// back (nearly always its last term itself); `no_k`: every k is 0.
void frame_run::note_last_nonzero(const double* terms, std::int64_t first_index, std::int32_t m, bool no_k,
                                  frame_segment& g) const {
    const double to_spacing = std::ldexp(1.0, -q);
    bool k_found = no_k, r_found = false;
    for (std::int32_t j = m - 1; j >= 0 && !(k_found && r_found); --j) {
        const double x = std::fabs(terms[j]) * to_spacing;
        const double kd = (x + 0x1p52) - 0x1p52;
        if (!k_found && kd != 0) {
            g.last_k = first_index + j;
            k_found = true;
        }
        if (!r_found && x - kd != 0) {
            g.last_r = first_index + j;
            r_found = true;
        }
    }
}

// A piece with a tie or a term that does not split, one term at a time:
// each tie ends a segment, any other misfit the run's use.
void frame_run::take_piece_by_term(const double* terms, std::int64_t first_index, std::int32_t n) {
    const double to_spacing = std::ldexp(1.0, -q);
    const double to_units = std::ldexp(1.0, q - unit);
    for (std::int32_t j = 0; j < n; ++j) {
        const double t = terms[j];
        const double x = std::fabs(t) * to_spacing;
        const double kd = (x + 0x1p52) - 0x1p52;
        const double rd = x - kd;
        const double ru = rd * to_units;
        if (!(x < largest_k) || std::trunc(ru) != ru) {
            splits = false;
            return;
        }
        const std::int64_t i = first_index + j;
        if (std::fabs(rd) == 0.5) {
            if (segments.back().count == 0) segments.back().first = i;  // the tie is at first + count
            ties.push_back(t);
            segments.emplace_back();
            segments.back().first = i + 1;
            continue;
        }
        frame_segment& g = segments.back();
        if (g.count == 0) g.first = i;
        const auto kw = static_cast<std::int64_t>(kd);
        const auto rw = static_cast<std::int64_t>(ru);
        const bool negative = std::signbit(t);
        g.signed_k += negative ? -kw : kw;
        g.lowest_prefix = std::min(g.lowest_prefix, g.signed_k);
        g.highest_prefix = std::max(g.highest_prefix, g.signed_k);
        g.prefix_sum += g.signed_k;
        g.k += kw;
        g.signed_r += negative ? -rw : rw;
        g.r += rw;
        g.zero_k += kw == 0;
        if (kw != 0) g.last_k = i;
        if (rw != 0) g.last_r = i;
        ++g.count;
    }
}

unit_count frame_run::exact_units() const {
    unit_count sum = 0;
    for (const frame_segment& g : segments) sum += static_cast<unit_count>(g.signed_k) * (unit_count{1} << (q - unit)) + g.signed_r;
    for (const double t : ties) {
        unit_count v = 0;
        units_of(t, unit, v);  // a tie is (k + 1/2) w, a whole count of g
        sum += v;
    }
    return sum;
}

unit_count frame_run::magnitude_units() const {
    unit_count sum = 0;
    for (const frame_segment& g : segments) sum += static_cast<unit_count>(g.k) * (unit_count{1} << (q - unit)) + g.r;
    for (const double t : ties) {
        unit_count v = 0;
        units_of(std::fabs(t), unit, v);
        sum += v;
    }
    return sum;
}

bool advance_ordinary(const frame_run& run, const frame_segment& g, binary64_ordinary& ordinary) {
    if (g.count == 0) return true;
    const double w = std::ldexp(1.0, run.q);
    const double s = ordinary.s;
    // s in the binade of w: S = s / w a whole number in [2^52, 2^53).
    if (!run.splits || !(s >= 0x1p52 * w && s < 0x1p53 * w)) return false;
    const auto start = static_cast<std::int64_t>(s / w);
    if (start + g.lowest_prefix < lowest_whole || start + g.highest_prefix > highest_whole) return false;
    ordinary.s = static_cast<double>(start + g.signed_k) * w;
    ordinary.absorbed += g.zero_k;
    if (g.last_k != 0) ordinary.changed = g.last_k;
    add_units(ordinary.partials, static_cast<unit_count>(g.count) * start + g.prefix_sum, run.q);
    return true;
}

bool advance_compensated(const frame_run& run, const frame_segment& g, double before, double after,
                         binary64_compensated& compensated) {
    if (g.count == 0) return true;
    unit_count c = 0;
    // c = -0 lies outside the argument (an exact sum that is zero is +0: the
    // first addition to -0 changes c's bits, which the frame would not note).
    if (!same_bits(compensated.s, before) || same_bits(compensated.c, -0.0) || !units_of(compensated.c, run.unit, c))
        return false;
    // |C + R_j| <= |C| + j w / 2g: within 2^53 for the whole segment. (Where
    // w = g, w / 2g is below one unit and every r in a segment is 0.)
    const unit_count largest_r = (unit_count{1} << (run.q - run.unit)) / 2;
    const unit_count reach = (c < 0 ? -c : c) + static_cast<unit_count>(g.count) * largest_r;
    if (reach > exact_correction_limit) return false;
    compensated.s = after;
    if (g.last_k != 0) compensated.s_changed = g.last_k;
    // A whole number up to 2^53: exact in binary64, and so times 2^unit.
    compensated.c = std::ldexp(static_cast<double>(c + g.signed_r), run.unit);
    if (g.last_r != 0) compensated.c_changed = g.last_r;
    return true;
}

bool advance_sum_k3(const binary64_compensated& before, const binary64_compensated& after, binary64_sum_k3& sum_k3) {
    if (!same_bits(sum_k3.s1, before.s) || !same_bits(sum_k3.u, before.c) || !same_bits(sum_k3.r, 0.0)) return false;
    sum_k3.s1 = after.s;
    sum_k3.u = after.c;
    return true;
}

namespace {

// Each sum by the plain steps from its own index (`end`: none) to `end`.
void plain_steps_to(std::int64_t end, std::int64_t ordinary_from, std::int64_t compensated_from,
                    std::int64_t sum_k3_from, const term_writer& terms, frame_sums& sums) {
    double block[plain_block];
    for (std::int64_t at = std::min({ordinary_from, compensated_from, sum_k3_from}); at < end;) {
        const auto n = static_cast<std::int32_t>(std::min<std::int64_t>(plain_block, end - at));
        terms(at, n, block);
        for (std::int32_t m = 0; m < n; ++m) {
            const std::int64_t i = at + m;
            if (i >= ordinary_from) sums.ordinary.add(block[m], i);
            if (i >= compensated_from) sums.compensated.add(block[m], i);
            if (i >= sum_k3_from) sums.sum_k3.add(block[m], i);
        }
        at += n;
    }
}

}  // namespace

void walk_run(const frame_run& run, std::int64_t first, std::int64_t count, const term_writer& terms,
              frame_sums& sums) {
    // No terms, nothing to walk. (The segment of an empty run has no first
    // index of its own: a sum falling back to the plain steps from it would
    // start before the run.)
    if (count == 0) return;
    const std::int64_t end = first + count;
    // Where each sum goes on by the plain steps (`end`: it does not).
    std::int64_t ordinary_from = end, compensated_from = end, sum_k3_from = end;
    if (!run.splits) {
        ordinary_from = compensated_from = sum_k3_from = first;
    } else {
        SUMERR_REQUIRE(run.count == count && (run.segments.front().count == 0 || run.segments.front().first == first));
        for (std::size_t m = 0; m < run.segments.size(); ++m) {
            const frame_segment& g = run.segments[m];
            const double before = sums.ordinary.s;
            const binary64_compensated compensated_before = sums.compensated;
            if (ordinary_from == end && !advance_ordinary(run, g, sums.ordinary)) ordinary_from = g.first;
            if (compensated_from == end &&
                (ordinary_from != end || !advance_compensated(run, g, before, sums.ordinary.s, sums.compensated)))
                compensated_from = g.first;
            if (sum_k3_from == end &&
                (compensated_from != end || !advance_sum_k3(compensated_before, sums.compensated, sums.sum_k3)))
                sum_k3_from = g.first;
            if (m == run.ties.size()) break;
            const double t = run.ties[m];
            const std::int64_t i = g.first + g.count;
            if (ordinary_from == end) sums.ordinary.add(t, i);
            if (compensated_from == end) sums.compensated.add(t, i);
            if (sum_k3_from == end) sums.sum_k3.add(t, i);
        }
    }
    plain_steps_to(end, ordinary_from, compensated_from, sum_k3_from, terms, sums);
}
