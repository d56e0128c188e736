#include "compare/shortcuts/list_chain_sums.h"

#include <cmath>

#include "base/binary_parts.h"
#include "base/prefetch.h"
#include "base/require.h"
#include "base/stop_request.h"
#include "compare/methods/accumulators.h"
#include "compare/methods/fused_accumulators.h"
#include "engine/two_sum.h"

// WHEN THE CHAIN STAYS FINITE
//
// Once s is an infinity or a NaN it stays one (an infinity plus a finite
// value or the same infinity is that infinity, plus the other infinity a NaN,
// and a NaN plus anything a NaN), and a term that is an infinity or a NaN
// makes s one. So a finite final s means that every term and every partial
// sum t = s + x was finite: no step overflowed. Then, at every step:
//  * Neumaier's error (the larger operand by magnitude, less t, plus the
//    other: Fast2Sum, exact when |a| >= |b| and a + b does not overflow) and
//    the compensated step's two_sum error are both the exact rounding error
//    s + x - t, the same value (its zero's sign aside). Both corrections
//    start at +0 and are never -0 (a sum under rounding to nearest is -0 only
//    when both addends are), so a zero's sign never shows in them: they add
//    the same values in the same order and are the same bits. Neumaier's
//    correction is the compensated sum's c.
//  * The tracker's "the same value" (s == t; no NaN here) is z == 0 for
//    the two_sum's z = t - s: the difference of two different finite binary32
//    values never rounds to zero (the subnormals fill the gap at zero).
//  * c is never a NaN (it adds finite errors; an infinity plus a finite
//    value is no NaN), so a change of its bits is a change of its value
//    (engine/compensated_step.h's value_changed, without its NaN test).
// With a final s that is not finite, the tracker's counts, Neumaier's sum
// and c's last change are formed again by their own accumulators.
//
// Modes the argument covers: round to nearest, ties to even (Fast2Sum's and
// TwoSum's errors are exact to nearest). One chain for four methods holds in
// any mode.

namespace {

// The chain's state between two pieces of the list: the sums of the
// methods, and the exact sums of the partial sums and of the magnitudes.
struct chain_state {
    list_chain_sums sums;
    binary64_exact_accumulator partials;
    binary64_exact_accumulator magnitudes;

    // The chain from term 1 alone.
    explicit chain_state(binary32 first) {
        sums.s = first;
        sums.changed = 1;
        sums.wide = static_cast<double>(first);
        magnitudes.add(std::fabs(sums.wide));
    }

    // The chain taken on over terms first .. first + count - 1 (1-based,
    // first >= 2), terms[0 .. count-1]. Every floating-point state in a
    // local of its own, so that none waits on a store; the exact sums' bins
    // are stores in any case.
    void take(const binary32* terms, std::int64_t first, std::int64_t count) {
        binary32 s = sums.s;
        binary32 c = sums.c;
        std::int64_t c_changed = sums.c_changed, changed = sums.changed, absorbed = sums.absorbed;
        double wide = sums.wide;
        // In stretches, a stop point between two (base/stop_request.h).
        for (std::int64_t from = 0; from < count; from += stop_stretch_terms) {
            stop_point();
            const std::int64_t to = count - from < stop_stretch_terms ? count : from + stop_stretch_terms;
            for (std::int64_t i = from; i < to; ++i) {
                const std::int64_t index = first + i;
                prefetch_ahead(terms + i);
                const binary32 x = terms[i];
                // The compensated step (engine/compensated_step.h), its
                // TwoSum's z kept for the tracker.
                const binary32 t = s + x;
                const two_sum_tail<binary32> e = two_sum_tail_of(s, x, t);
                const binary32 c_next = c + e.y;
                c_changed = bits_of(c) != bits_of(c_next) ? index : c_changed;
                c = c_next;
                // The tracker, while the chain is finite (above): z is +0 or
                // -0, all of its bits but the sign 0.
                const std::uint32_t same =
                    static_cast<std::uint32_t>((bits_of(e.z) & ~binary_layout<binary32>::sign_bit) == 0);
                absorbed += same;
                changed = same != 0 ? changed : index;
                partials.add(std::fabs(static_cast<double>(t)));
                // The binary64 sum.
                const double wide_x = static_cast<double>(x);
                wide = wide + wide_x;
                magnitudes.add(std::fabs(wide_x));
                s = t;
            }
        }
        sums.s = s;
        sums.c = c;
        sums.neumaier_c = c;
        sums.c_changed = c_changed;
        sums.changed = changed;
        sums.absorbed = absorbed;
        sums.wide = wide;
    }

    // What the chain gives for the terms taken so far.
    list_chain_sums read_off() const {
        list_chain_sums r = sums;
        r.partials = partials.value();
        r.partials_finite = partials.finite();
        r.magnitudes = magnitudes.value();
        return r;
    }
};

}  // namespace

list_chain_sums list_chain_sums_of(const binary32* terms, std::int64_t n) {
    const std::int64_t ends[] = {n};
    return list_chain_sums_at(terms, ends)[0];
}

std::vector<list_chain_sums> list_chain_sums_at(const binary32* terms, std::span<const std::int64_t> ends) {
    static_assert(binary32_arithmetic::mode == rounding_mode::nearest_even,
                  "Neumaier's correction is the compensated sum's to nearest, ties to even only");
    SUMERR_REQUIRE(!ends.empty() && ends.front() >= 1 && rounds_to_nearest());
    std::vector<list_chain_sums> at;
    at.reserve(ends.size());
    chain_state chain(terms[0]);
    std::int64_t done = 1;
    for (const std::int64_t end : ends) {
        SUMERR_REQUIRE(end >= done);
        chain.take(terms + done, done + 1, end - done);
        done = end;
        at.push_back(chain.read_off());
    }
    // Once s is not finite it stays so: from the first end where it is not,
    // the fields its finiteness gave come from each method's own
    // accumulator, in one pass to the last end.
    std::size_t j = 0;
    while (j < at.size() && std::isfinite(at[j].s)) ++j;
    if (j == at.size()) return at;
    fused_accumulators<ordinary_tracker, neumaier_accumulator, compensated_accumulator> own;
    std::int64_t taken = 0;
    for (; j < at.size(); ++j) {
        in_stretches(ends[j] - taken, [&](std::int64_t from, std::int64_t count) {
            own.take(terms + taken + from, taken + from + 1, count);
        });
        taken = ends[j];
        at[j].changed = own.get<ordinary_tracker>().changed;
        at[j].absorbed = own.get<ordinary_tracker>().absorbed;
        at[j].neumaier_c = own.get<neumaier_accumulator>().c;
        at[j].c_changed = own.get<compensated_accumulator>().c_changed;
    }
    return at;
}
