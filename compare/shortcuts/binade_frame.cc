#include "compare/shortcuts/binade_frame.h"

#include <algorithm>
#include <cmath>

#include "base/binary_parts.h"
#include "base/require.h"

namespace {

constexpr std::int64_t lowest_whole = (std::int64_t{1} << 52) + 1;  // S' in [2^52 + 1, 2^53 - 1]
constexpr std::int64_t highest_whole = (std::int64_t{1} << 53) - 1;
constexpr unit_count exact_correction_limit = unit_count{1} << 53;

bool same_bits(double a, double b) { return bits_of(a) == bits_of(b); }

}  // namespace

frame_run::frame_run(int spacing_exponent, int unit_exponent) : q(spacing_exponent), unit(unit_exponent) {
    SUMERR_REQUIRE(unit <= q && q - unit <= widest_spacing_in_units);
}

void frame_run::take(const double* terms, std::int64_t first_index, std::int32_t n) {
    SUMERR_REQUIRE(n >= 0 && count + n <= longest);
    const double to_spacing = std::ldexp(1.0, -q);
    const double to_units = std::ldexp(1.0, q - unit);
    std::int64_t p = signed_k, rp = signed_r, kt = k, rt = r, zeros = zero_k, lk = last_k, lr = last_r;
    unit_count ps = prefix_sum;
    bool fits = true;
    for (std::int32_t j = 0; j < n; ++j) {
        const double t = terms[j];
        const double x = std::fabs(t) * to_spacing;  // a / w, exact
        // The nearest whole number, ties to even: below 2^40, x + 2^52 is
        // rounded to a whole number and taking 2^52 away again is exact.
        const double kd = (x + 0x1p52) - 0x1p52;
        const double rd = x - kd;  // exact: |rd| <= 1/2
        const double ru = rd * to_units;
        const auto kw = static_cast<std::int64_t>(kd);
        const auto rw = static_cast<std::int64_t>(ru);
        fits = fits & (x < 0x1p40) & (std::fabs(rd) != 0.5) & (static_cast<double>(rw) == ru);
        const bool negative = std::signbit(t);
        const std::int64_t i = first_index + j;
        p += negative ? -kw : kw;
        rp += negative ? -rw : rw;
        ps += p;
        kt += kw;
        rt += rw;
        zeros += kw == 0;
        lk = kw != 0 ? i : lk;
        lr = rw != 0 ? i : lr;
    }
    signed_k = p;
    signed_r = rp;
    k = kt;
    r = rt;
    zero_k = zeros;
    last_k = lk;
    last_r = lr;
    prefix_sum = ps;
    count += n;
    splits = splits && fits;
}

unit_count frame_run::exact_units() const {
    return static_cast<unit_count>(signed_k) * (unit_count{1} << (q - unit)) + signed_r;
}

unit_count frame_run::magnitude_units() const {
    return static_cast<unit_count>(k) * (unit_count{1} << (q - unit)) + r;
}

bool advance_ordinary(const frame_run& run, binary64_ordinary& ordinary) {
    if (run.count == 0) return true;
    const double w = std::ldexp(1.0, run.q);
    const double s = ordinary.s;
    // s in the binade of w: S = s / w a whole number in [2^52, 2^53).
    if (!run.splits || !(s >= 0x1p52 * w && s < 0x1p53 * w)) return false;
    const auto start = static_cast<std::int64_t>(s / w);
    // P_j lies between minus the k of the run's negative terms and plus
    // those of its positive ones.
    const std::int64_t rises = (run.k + run.signed_k) / 2, falls = (run.k - run.signed_k) / 2;
    if (start - falls < lowest_whole || start + rises > highest_whole) return false;
    ordinary.s = static_cast<double>(start + run.signed_k) * w;
    ordinary.absorbed += run.zero_k;
    if (run.last_k != 0) ordinary.changed = run.last_k;
    add_units(ordinary.partials, static_cast<unit_count>(run.count) * start + run.prefix_sum, run.q);
    return true;
}

bool advance_compensated(const frame_run& run, double before, double after, binary64_compensated& compensated) {
    if (run.count == 0) return true;
    unit_count c = 0;
    if (!same_bits(compensated.s, before) || !units_of(compensated.c, run.unit, c)) return false;
    // |C + R_j| <= |C| + j w / 2g: within 2^53 for the whole run.
    const unit_count reach = (c < 0 ? -c : c) + static_cast<unit_count>(run.count) * (unit_count{1} << (run.q - run.unit - 1));
    if (reach > exact_correction_limit) return false;
    compensated.s = after;
    if (run.last_k != 0) compensated.s_changed = run.last_k;
    // A whole number up to 2^53: exact in binary64, and so times 2^unit.
    compensated.c = std::ldexp(static_cast<double>(c + run.signed_r), run.unit);
    if (run.last_r != 0) compensated.c_changed = run.last_r;
    return true;
}

bool advance_sum_k3(const binary64_compensated& before, const binary64_compensated& after, binary64_sum_k3& sum_k3) {
    if (!same_bits(sum_k3.s1, before.s) || !same_bits(sum_k3.u, before.c) || !same_bits(sum_k3.r, 0.0)) return false;
    sum_k3.s1 = after.s;
    sum_k3.u = after.c;
    return true;
}
