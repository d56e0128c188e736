#include "compare/shortcuts/ordinary_series.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/arithmetic.h"
#include "base/require.h"
#include "compare/methods/accumulators.h"
#include "compare/methods/format_series_terms.h"
#include "compare/methods/zero_series_terms.h"
#include "compare/shortcuts/unit_multiples.h"

// THE ORDINARY SUM OF A SERIES BY RANGES OF ONE STEP
//
// Term i of either series has the magnitude a_i = fl(1 / F(i)) (the term
// rule of format_series_terms.h), and a_i never increases with i: F(i)
// rounds i monotonically, 1 / x decreases, and the quotient rounds
// monotonically too. The ordinary sum is s_1 = a_1, s_i = fl(s_(i-1) + x_i),
// rounded to nearest, ties to even, in F (one operation of F's: for the
// 16-bit formats the binary32 operation rounded once is F's own,
// format_arithmetic.h). Everything below is about those roundings; the
// term a_i is whatever the rule gives (the double rounding of 1 / F(i), of
// F(i) from i, is the rule's own and is not reasoned about: every a_i the
// shortcuts use is computed by the rule itself). So it holds alike for the
// terms of another format T summed in F (--accumulate: a_i = fl_T(1 / T(i)),
// a number of F, never increasing with i for the same reasons).
//
// Settling. If s + a and s - a (harmonic: s + a alone) both round to s,
// then every later term x, |x| <= a (positive on the harmonic series),
// leaves s as it is: s - a <= s + x <= s + a, and rounding keeps the order,
// so s = fl(s - a) <= fl(s + x) <= fl(s + a) = s. Then the sum never moves
// again: each later term only adds to the absorbed count, and |s| to the
// partials, whose sum over m terms is m |s| (add_repeated). The plain step
// that absorbs a term asks this of its magnitude; where it holds, the sum has
// settled. (For the harmonic series, a term that is absorbed always settles
// the sum.)
//
// The frame. Let s > 0 be a normal number of F (precision p), 2^(e-1) <=
// s < 2^e, w = 2^(e - p) its spacing and S = s / w, a whole number in
// [2^(p-1), 2^p). For a term of magnitude a, q = a / w is exact (a power of
// two's quotient, and q lies far inside binary64's range), and let K be the
// whole number nearest q when q - floor(q) != 1/2 (not a tie). Then s + a and
// s - a lie strictly between (S +- K - 1/2) w and (S +- K + 1/2) w; when the
// landing S' = S +- K lies in [2^(p-1) + 1, 2^p - 1], that open interval is
// inside [2^(e-1) + w/2, 2^e - w/2], where F's numbers are the multiples of
// w: S' w is the nearest, and the sum rounds to it (the tie rule is never
// used). So the term rounded at the sum's spacing moves S by K =
// round(a_i / w), the quotient a_i 2^-q rounded to the nearest whole number;
// a tie is a_i / w = K +- 1/2 exactly, and there the parity of S decides:
// such a term takes the plain step. Double rounding: K is a_i's rounding,
// and a_i is 1 / F(i) rounded already, so K may differ from the exact
// 1 / (F(i) w) rounded (when 1 / F(i) and a_i lie on either side of a
// half-multiple (K - 1/2) w, within half an ulp of a_i of it); the walk
// never uses the exact quotient: every K is taken from a_i itself, and
// 1 / ((K - 1/2) w) only guesses where a range ends (below).
//
// Single steps. With n = 1 the frame is a step of either sign: a term with
// K >= 1, no tie and its landing S +- K in [2^(p-1) + 1, 2^p - 1] moves S
// there and changes s, and the partials add (S +- K) w. Where ranges would
// be a few terms long the walk takes such steps one at a time, in integers
// (the term a_i 2^-q and its K: adding 2^52 to a_i 2^-q < 2^51 rounds it at
// the units, to even on a tie, which is then seen as |a - K| = 1/2); a term
// with K = 0 or a tie, or a landing outside, takes the plain step.
//
// Ranges. Every index j >= i with a_j > (K - 1/2) w has (K - 1/2) w < a_j <=
// a_i < (K + 1/2) w, so it is no tie and its K is K; those j form an interval
// [i, j_end] (a_j never increases), whose end the division 1 / ((K - 1/2) w)
// estimates and the terms themselves then settle exactly (a gallop and a
// bisection on the monotonic test a_j > (K - 1/2) w; the estimate only
// saves steps, it decides nothing).
//  * Harmonic (every x_j = a_j > 0): from S the n terms i .. i + n - 1 of
//    one range land on S + K, S + 2K, .. S + nK, all in the frame while
//    S + nK <= 2^p - 1 (and S + K >= 2^(p-1) + 1 holds for K >= 1). So
//    s becomes (S + nK) w, each of those terms changes it (K >= 1, none is
//    absorbed) and the last change is the range's last index; the partials
//    add sum_m (S + mK) w = (nS + K n(n+1)/2) w, an integer count of w.
//  * Alternating (x_j = a_j for odd j, -a_j for even j): from S at an odd
//    index, a pair (j, j + 1) of one range lands on S + K, then on S again:
//    both landings in the frame when S >= 2^(p-1) + 1 and S + K <= 2^p - 1.
//    So n whole pairs of one range leave s as it was, every term changes it
//    (K >= 1) and the last change is the last pair's even index; the
//    partials add n ((S + K) + S) w. Where the pair straddles a range's end
//    (its odd term's K differs from its even term's), the sum drifts and
//    takes the plain steps: such pairs are one per range at most.
// Ties. Where a_i / w = K + 1/2 exactly (terms of few bits summed in a
// wider format, --accumulate: a whole run of them, 2^33 terms of bfloat16
// in binary64), let K_e be the even one of K and K + 1. From an even S,
// s + a_i = (S + K_e -+ 1/2) w is halfway between S + K_e, even, and its
// neighbour, inside the frame when S + K_e lies in [2^(p-1) + 2, 2^p - 2],
// and rounds to the even S + K_e; so each of the terms of that very
// magnitude (a_j >= a_i: the range's end found by the same monotonic test)
// moves the even S by K_e, and S stays even: the harmonic ranges and the
// alternating pairs above with K_e for K (a pair lands on S + K_e and
// back on (S + K_e -+ 1/2 - K_e) w's even neighbour, S). From an odd S the
// term takes the plain step, which lands on an even S. K_e = 0 (a_i = w/2)
// leaves an even S as it is: the plain step, which settles the sum.
//
// Every count above is a whole number of w held exactly in 128 bits: each
// term's landing is below 2^p <= 2^53 units, so the partials of any number
// of ranges and steps of one spacing, below 2^62 terms, stay below 2^115
// units (n S < 2^115 and K n (n + 1) / 2 < 2^p n); they are summed in one
// integer while the spacing stays and added to the exact accumulator in
// pieces (add_units, exact). n K <= 2^p and every index stays below 2^62 in
// 64 bits; the estimate 1 / ((K - 1/2) w) is clamped to the range's last
// index before it is converted.
//
// A format without infinities (e4m3) has NaN terms from where i rounds to
// its NaN (zero_series_terms.h) on: no such term is |x| <= a, so a sum
// settled before it stays only up to the term before it; that term makes
// the sum NaN (a NaN plus anything is NaN), and a NaN sum has settled for
// good. Every NaN term is taken by the plain step, which the ranges and the
// frame steps leave it to (a NaN is no a_j > limit and no a > 1/2).
//
// Modes the argument covers: round to nearest, ties to even (the frame's
// nearest multiple; settling holds for any monotonic rounding, but the
// frame does not).
namespace {

template <class F>
class ordinary_walk {
public:
    using V = typename F::value;
    // The precision: a constant of every format but a custom one, whose
    // facts are set before any row is made (custom_format.h).
    const int p = F::policy.facts().precision;
    static_assert(F::mode == rounding_mode::nearest_even,
                  "the frame's ranges are proved to nearest, ties to even only");

    ordinary_walk(bool alternating, double shortest_range, const ordinary_series_start<F>& from)
        : alternating_(alternating), shortest_(shortest_range), terms_(from.terms), sum_(from.sum), taken_(from.taken) {
        SUMERR_REQUIRE(rounds_to_nearest());  // the hardware's additions in the mode proved
    }

    // Takes the terms up to `end`; with `until_settled`, stops early where
    // the sum settles.
    void advance_to(std::int64_t end, bool until_settled) {
        while (taken_ < end) {
            if (settled_ && taken_ + 1 == first_nan_) {
                plain_step(first_nan_);  // the sum becomes NaN
                continue;
            }
            if (settled_) {
                if (until_settled && (first_nan_ == no_nan || taken_ >= first_nan_)) break;
                const std::int64_t upto = taken_ < first_nan_ ? std::min(end, first_nan_ - 1) : end;
                const std::int64_t m = upto - taken_;
                sum_.absorbed += m;
                sum_.partials.add_repeated(std::fabs(static_cast<double>(sum_.s)), m);
                taken_ = upto;
                continue;
            }
            const std::int64_t i = taken_ + 1;
            if (i >= next_attempt_ && take_range(i, end)) continue;
            if (i > 1 && frame_steps(i, std::min(end, std::max(i, next_attempt_ - 1)))) continue;
            plain_step(i);
        }
        flush();
    }

    bool settled() const { return settled_; }
    const basic_ordinary_tracker<F>& tracker() const { return sum_; }

private:
    // a_i, the magnitude of term i; the last one asked for is kept, as the
    // end of one range is where the next begins.
    double magnitude(std::int64_t i) {
        if (i != memo_index_) {
            memo_index_ = i;
            memo_ = std::fabs(static_cast<double>(series_term_by<F>(terms_, i, false)));
        }
        return memo_;
    }
    bool above(std::int64_t i, double limit) { return magnitude(i) > limit; }

    void plain_step(std::int64_t i) {
        const V x = series_term_by<F>(terms_, i, alternating_);
        if (i == 1) {
            sum_.start(x);
        } else {
            const V before = sum_.s;
            sum_.add(x, i);
            // Absorbed: settled when the other side stays too (above).
            if (sum_.s == before && (!alternating_ || add<F>(before, -x) == before)) settled_ = true;
            if (std::isnan(sum_.s)) settled_ = true;
        }
        taken_ = i;
    }

    // Terms i .. last one at a time in the frame (a range of one term each,
    // either series), up to the first that it does not take (a tie, an
    // absorbed term, a landing outside the frame): the plain steps' bits,
    // with the partials summed in units of w. False where it took none.
    bool frame_steps(std::int64_t i, std::int64_t last) {
        const auto s = static_cast<double>(sum_.s);
        if (!frame_of(s)) return false;
        const double to_units = to_units_;  // a power of two: every product below is exact
        const std::int64_t low = (std::int64_t{1} << (p - 1)) + 1, top = (std::int64_t{1} << p) - 1;
        auto big_s = static_cast<std::int64_t>(s * to_units);
        SUMERR_REQUIRE(static_cast<double>(big_s) * w_ == s);  // s = S w, S whole: the frame's domain
        unit_count partials = 0;
        const std::int64_t first = i;
        for (; i <= last; ++i) {
            const double x = static_cast<double>(series_term_by<F>(terms_, i, alternating_)) * to_units;
            const double a = std::fabs(x);
            // The nearest whole number to a (ties to even, 0 <= a < 2^51:
            // adding 2^52 rounds at the units); a <= 1/2 is absorbed or a
            // tie, and so is a tie any a with |a - k| = 1/2.
            const double k = (a + 0x1p52) - 0x1p52;
            if (!(a > 0.5 && a < 0x1p51) | (std::fabs(a - k) == 0.5)) break;
            const std::int64_t next = big_s + (x < 0 ? -static_cast<std::int64_t>(k) : static_cast<std::int64_t>(k));
            // Outside [low, top]:
            if (static_cast<std::uint64_t>(next - low) > static_cast<std::uint64_t>(top - low)) break;
            big_s = next;
            partials += next;
        }
        if (i == first) return false;
        if (q_ != pending_exponent_) flush();
        pending_exponent_ = q_;
        pending_ += partials;
        sum_.s = static_cast<V>(static_cast<double>(big_s) * w_);
        sum_.changed = i - 1;
        taken_ = i - 1;
        return true;
    }

    // The last j in [lo, hi] with a_j > limit, given a_lo > limit: from the
    // estimate j ~ 1 / limit, by a gallop from it and a bisection (the test
    // is monotonic in j, so the answer is the test's, whatever the estimate).
    std::int64_t range_end(std::int64_t lo, std::int64_t hi, double limit, double estimate) {
        // (The conversion truncates: the floor of a positive estimate.)
        const std::int64_t guess =
            estimate >= static_cast<double>(hi) ? hi : std::max(lo, static_cast<std::int64_t>(estimate));
        std::int64_t yes = lo, no = hi + 1;  // a_yes > limit; no > hi or a_no <= limit
        if (above(guess, limit)) {
            yes = guess;
            for (std::int64_t step = 1; yes < hi; step *= 2) {
                const std::int64_t next = std::min(hi, yes + step);
                if (!above(next, limit)) {
                    no = next;
                    break;
                }
                yes = next;
            }
        } else {
            no = guess;
            for (std::int64_t step = 1; no - 1 > yes; step *= 2) {
                const std::int64_t next = std::max(yes, no - step);
                if (above(next, limit)) {
                    yes = next;
                    break;
                }
                no = next;
            }
        }
        while (no - yes > 1) {
            const std::int64_t mid = yes + (no - yes) / 2;
            (above(mid, limit) ? yes : no) = mid;
        }
        return yes;
    }

    // 1 / ((K - 1/2) w), where the range of K ends, near enough; the next
    // range's (K - 1, the usual next) is divided out ahead, off the path
    // that waits for the terms.
    double estimate_of(std::int64_t k) {
        const double estimate =
            k == next_k_ && q_ == next_q_ ? next_estimate_ : 1.0 / ((static_cast<double>(k) - 0.5) * w_);
        next_k_ = k - 1;
        next_q_ = q_;
        next_estimate_ = 1.0 / ((static_cast<double>(k) - 1.5) * w_);
        return estimate;
    }

    // The frame of s > 0 (above): false where s is no positive normal number.
    bool frame_of(double s) {
        if (!(s >= frame_low_ && s < 2 * frame_low_)) {
            if (!(s > 0) || !std::isfinite(s)) return false;
            int e = 0;
            std::frexp(s, &e);  // 2^(e-1) <= s < 2^e
            if (e - 1 < F::policy.facts().min_exponent) return false;
            frame_low_ = std::ldexp(1.0, e - 1);
            q_ = e - p;
            w_ = std::ldexp(1.0, q_);
            to_units_ = std::ldexp(1.0, -q_);
        }
        return true;
    }

    // A range from term i (above) taken whole; false where the frame does
    // not hold or the range is too short to gain anything.
    bool take_range(std::int64_t i, std::int64_t end) {
        if (alternating_ && (i & 1) == 0) return false;
        const auto s = static_cast<double>(sum_.s);
        if (!frame_of(s)) return false;
        const double w = w_;
        // Ranges shorter than a few terms (about i^2 w): the plain steps are
        // quicker, up to where they would grow longer in this spacing.
        if (static_cast<double>(i) * static_cast<double>(i) * w < shortest_) {
            next_attempt_ = std::min(end, static_cast<std::int64_t>(std::sqrt(shortest_ / w)));
            return false;
        }
        const auto big_s = static_cast<std::int64_t>(s * to_units_);  // exact: 1 / w is a power of two
        SUMERR_REQUIRE(static_cast<double>(big_s) * w == s);           // s = S w, S whole: the frame's domain
        const double quotient = magnitude(i) * to_units_;
        if (!(quotient < 0x1p62)) return false;
        const auto whole = static_cast<std::int64_t>(quotient);  // its floor (truncated, positive)
        const double fraction = quotient - static_cast<double>(whole);
        // A tie from an odd S: the plain step, which lands on an even one.
        const bool tie = fraction == 0.5;
        if (tie && (big_s & 1) != 0) return false;
        const std::int64_t k = tie ? whole + (whole & 1) : fraction > 0.5 ? whole + 1 : whole;
        if (k == 0) return false;  // absorbed: the plain step settles it
        const std::int64_t top = (std::int64_t{1} << p) - 1;
        // Exact, (2K - 1) 2^(q-1), for K below 2^52: the checks below (at
        // least two landings below 2^p, or S + K within the frame) ensure it
        // before the limit is used.
        // (A range of ties: the terms of a_i's very magnitude, a_j >= a_i.)
        const double limit = tie ? std::nextafter(magnitude(i), 0.0) : (static_cast<double>(k) - 0.5) * w;
        if (q_ != pending_exponent_) flush();
        pending_exponent_ = q_;
        if (!alternating_) {
            const std::int64_t most = (top - big_s) / k;  // landings S + mK <= 2^p - 1
            if (most < 2) return false;
            const std::int64_t j = range_end(i, std::min(end, i + most - 1), limit, estimate_of(k));
            const std::int64_t n = j - i + 1;
            if (n < 2) return false;
            SUMERR_REQUIRE(big_s + n * k <= top);  // every landing inside the frame
            sum_.s = static_cast<V>(static_cast<double>(big_s + n * k) * w);
            sum_.changed = j;
            pending_ += static_cast<unit_count>(n) * big_s + static_cast<unit_count>(k) * n * (n + 1) / 2;
            taken_ = j;
            return true;
        }
        if (big_s < (std::int64_t{1} << (p - 1)) + 1 || big_s + k > top) return false;
        const std::int64_t pairs_left = (end - i + 1) / 2;
        if (pairs_left < 1) return false;
        const std::int64_t j = range_end(i, i + 2 * pairs_left - 1, limit, estimate_of(k));
        const std::int64_t n = (j - i + 1) / 2;
        // A pair that straddles the range's end (j odd) takes the plain steps.
        next_attempt_ = j + 2 - ((j - i) & 1);
        if (n < 1) return false;
        // The pairs' landings inside the frame:
        SUMERR_REQUIRE((i & 1) == 1 && big_s > (std::int64_t{1} << (p - 1)) && big_s + k <= top);
        sum_.changed = i + 2 * n - 1;
        pending_ += static_cast<unit_count>(n) * (2 * big_s + k);
        taken_ = i + 2 * n - 1;
        return true;
    }

    void flush() {
        if (pending_ != 0) add_units(sum_.partials, pending_, pending_exponent_);
        pending_ = 0;
    }

    bool alternating_;
    double shortest_;  // ranges are tried from where i^2 w, about their length, reaches this
    series_term_rule terms_;  // the terms' rule: F's own where empty
    basic_ordinary_tracker<F> sum_;
    std::int64_t taken_ = 0;
    bool settled_ = false;
    static constexpr std::int64_t no_nan = std::numeric_limits<std::int64_t>::max();
    // The first NaN term (e4m3's 465), or none.
    const series_terms_end terms_end_ = series_terms_end_of(policy_of(terms_ ? terms_.format : F::format));
    const std::int64_t first_nan_ = terms_end_.why == series_term_end::no_number ? terms_end_.first : no_nan;
    std::int64_t next_attempt_ = 2;  // no range is tried before this index (a matter of speed alone)
    std::int64_t memo_index_ = 0;
    double memo_ = 0;
    double frame_low_ = 0;  // the frame's binade [frame_low_, 2 frame_low_), spacing w_ = 2^q_
    int q_ = 0;
    double w_ = 0;
    double to_units_ = 0;  // 1 / w_
    std::int64_t next_k_ = -1;  // the range whose end estimate is ready, in the spacing 2^next_q_
    int next_q_ = 0;
    double next_estimate_ = 0;
    unit_count pending_ = 0;  // partials not yet added, in units of 2^pending_exponent_
    int pending_exponent_ = 0;
};

template <class F>
ordinary_series_state state_of(const basic_ordinary_tracker<F>& t) {
    return {static_cast<double>(t.s), t.changed, t.absorbed, t.partials};
}

void require_increasing_ends(const std::vector<std::int64_t>& ends, std::int64_t previous, std::int64_t longest) {
    for (const std::int64_t end : ends) {
        SUMERR_REQUIRE(end > previous && end <= longest);
        previous = end;
    }
}

}  // namespace

template <class F>
std::vector<ordinary_series_state> ordinary_series(bool alternating, const std::vector<std::int64_t>& ends,
                                                   evaluation how, const series_term_rule& terms) {
    require_increasing_ends(ends, 0, ordinary_series_longest);
    ordinary_series_start<F> from;
    from.terms = terms;
    if (how == evaluation::term_by_term) return ordinary_series_term_by_term<F>(alternating, ends, from);
    return ordinary_series_by_ranges<F>(alternating, ends, ordinary_series_shortest_range(alternating), from);
}

template <class F>
std::vector<ordinary_series_state> ordinary_series_term_by_term(bool alternating, const std::vector<std::int64_t>& ends,
                                                                const ordinary_series_start<F>& from) {
    require_increasing_ends(ends, from.taken, ordinary_series_stop_search);
    std::vector<ordinary_series_state> states;
    states.reserve(ends.size());
    basic_ordinary_tracker<F> t = from.sum;
    std::int64_t i = from.taken + 1;
    for (const std::int64_t end : ends) {
        for (; i <= end; ++i) {
            const auto x = series_term_by<F>(from.terms, i, alternating);
            if (i == 1) {
                t.start(x);
            } else {
                t.add(x, i);
            }
        }
        states.push_back(state_of(t));
    }
    return states;
}

template <class F>
std::vector<ordinary_series_state> ordinary_series_by_ranges(bool alternating, const std::vector<std::int64_t>& ends,
                                                             double shortest_range,
                                                             const ordinary_series_start<F>& from) {
    require_increasing_ends(ends, from.taken, ordinary_series_stop_search);
    SUMERR_REQUIRE(F::round(from.sum.s) == from.sum.s);  // the start is a number of F
    std::vector<ordinary_series_state> states;
    states.reserve(ends.size());
    ordinary_walk<F> walk(alternating, shortest_range, from);
    for (const std::int64_t end : ends) {
        walk.advance_to(end, false);
        states.push_back(state_of(walk.tracker()));
    }
    return states;
}

template <class F>
ordinary_series_stop ordinary_series_stop_of(bool alternating, const series_term_rule& terms) {
    ordinary_series_start<F> from;
    from.terms = terms;
    ordinary_walk<F> walk(alternating, ordinary_series_shortest_range(alternating), from);
    walk.advance_to(ordinary_series_stop_search, true);
    return {walk.settled(), walk.tracker().changed, static_cast<double>(walk.tracker().s)};
}

#define SUMERR_ORDINARY_SERIES_FOR(F)                                                                         \
    template std::vector<ordinary_series_state> ordinary_series<F>(bool, const std::vector<std::int64_t>&, \
                                                                   evaluation, const series_term_rule&);  \
    template std::vector<ordinary_series_state> ordinary_series_term_by_term<F>(                              \
        bool, const std::vector<std::int64_t>&, const ordinary_series_start<F>&);                             \
    template std::vector<ordinary_series_state> ordinary_series_by_ranges<F>(                                 \
        bool, const std::vector<std::int64_t>&, double, const ordinary_series_start<F>&);                     \
    template ordinary_series_stop ordinary_series_stop_of<F>(bool, const series_term_rule&);
SUMERR_EVERY_NEAREST_ARITHMETIC(SUMERR_ORDINARY_SERIES_FOR)
#undef SUMERR_ORDINARY_SERIES_FOR
