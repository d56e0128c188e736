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

list_chain_sums list_chain_sums_of(const binary32* terms, std::int64_t n) {
    static_assert(binary32_arithmetic::mode == rounding_mode::nearest_even,
                  "Neumaier's correction is the compensated sum's to nearest, ties to even only");
    SUMERR_REQUIRE(n >= 1 && rounds_to_nearest());
    // Every floating-point state in a local of its own, so that none waits
    // on a store; the exact sums' bins are stores in any case.
    binary32 s = terms[0];
    binary32 c = 0.0f;
    std::int64_t c_changed = 0, changed = 1, absorbed = 0;
    list_chain_sums r;
    double wide = static_cast<double>(terms[0]);
    r.magnitudes.add(std::fabs(wide));
    // In stretches, a stop point between two (base/stop_request.h).
    for (std::int64_t from = 1; from < n; from += stop_stretch_terms) {
        stop_point();
        const std::int64_t to = n - from < stop_stretch_terms ? n : from + stop_stretch_terms;
        for (std::int64_t i = from; i < to; ++i) {
            const std::int64_t index = i + 1;
            prefetch_ahead(terms + i);
            const binary32 x = terms[i];
            // The compensated step (engine/compensated_step.h), its TwoSum's z
            // kept for the tracker.
            const binary32 t = s + x;
            const two_sum_tail<binary32> e = two_sum_tail_of(s, x, t);
            const binary32 c_next = c + e.y;
            c_changed = bits_of(c) != bits_of(c_next) ? index : c_changed;
            c = c_next;
            // The tracker, while the chain is finite (above): z is +0 or -0,
            // all of its bits but the sign 0.
            const std::uint32_t same = static_cast<std::uint32_t>((bits_of(e.z) & ~binary_layout<binary32>::sign_bit) == 0);
            absorbed += same;
            changed = same != 0 ? changed : index;
            r.partials.add(std::fabs(static_cast<double>(t)));
            // The binary64 sum.
            const double wide_x = static_cast<double>(x);
            wide = wide + wide_x;
            r.magnitudes.add(std::fabs(wide_x));
            s = t;
        }
    }
    r.s = s;
    r.c = c;
    r.c_changed = c_changed;
    r.neumaier_c = c;
    r.changed = changed;
    r.absorbed = absorbed;
    r.wide = wide;
    if (!std::isfinite(s)) {
        fused_accumulators<ordinary_tracker, neumaier_accumulator, compensated_accumulator> own;
        in_stretches(n, [&](std::int64_t from, std::int64_t count) { own.take(terms + from, from + 1, count); });
        r.changed = own.get<ordinary_tracker>().changed;
        r.absorbed = own.get<ordinary_tracker>().absorbed;
        r.neumaier_c = own.get<neumaier_accumulator>().c;
        r.c_changed = own.get<compensated_accumulator>().c_changed;
    }
    return r;
}
