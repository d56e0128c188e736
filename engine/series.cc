/*
 * Forms the terms 1/i, with alternating signs on request, and their sums by two routes. One loop
 * adds each term in binary32 and binary128 as it goes. The other hands a single decade_state first
 * to the full blocks, then to the tail, which continues its rounding chain and so must run last.
 */
#include "engine/series.h"

#include "engine/list_sums.h"
#include "engine/series_exact.h"
#include "engine/series_pipeline.h"
#include "engine/two_sum.h"

series_sums generate_series(std::int32_t t, bool alternating, binary32* terms) {
    binary32 ordinary = 0.0f;
    binary128 exact = 0;
    std::int32_t sign = -1;
    for (std::int32_t i = 1; i <= t; ++i) {
        binary32 term = 1.0f / static_cast<binary32>(i);
        if (alternating) {
            // Flipped before use, so the initial -1 makes term 1 positive.
            sign = -sign;
            term = static_cast<binary32>(sign) * term;
        }
        terms[i - 1] = term;
        ordinary = ordinary + term;
        exact = exact + widen(term);
    }
    return {ordinary, exact};
}

namespace {

// The terms after the full blocks (fewer than a block), one at a time.
void sum_tail(decade_state& st, std::int32_t first, std::int32_t t, bool alternating, binary32* terms) {
    double exact = 0.0;  // exact: a part of one block
    for (std::int32_t i = first; i <= t; ++i) {
        binary32 term = 1.0f / static_cast<binary32>(i);
        // The sign comes from the parity of i, as the tail can start at any index: i = 3 gives
        // +1/3, i = 4 gives -1/4.
        if (alternating) term = static_cast<binary32>((i & 1) ? 1 : -1) * term;
        if (terms != nullptr) terms[i - 1] = term;
        exact += static_cast<double>(term);
        const two_sum_result r = two_sum(st.s, term);
        // The rounding errors gather in c and never feed back into s, which therefore stays the
        // plain binary32 sum.
        st.c = st.c + r.y;
        st.s = r.x;
    }
    st.fixed += to_fixed(exact);
}

bool wide_lanes_available() {
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

}  // namespace

series_decade sum_series_decade(std::int32_t t, bool alternating, binary32* terms, bool allow_wide_lanes) {
    decade_state st{0.0f, 0.0f, 0};
    const std::int32_t full_blocks = t / block_terms;
    if (full_blocks >= 1) {
        if (allow_wide_lanes && wide_lanes_available()) {
            run_full_blocks_wide(alternating, full_blocks, terms, st);
        } else if (alternating) {
            run_full_blocks<true, 4>(full_blocks, terms, st);
        } else {
            run_full_blocks<false, 4>(full_blocks, terms, st);
        }
    }
    // When t is a multiple of block_terms, the tail starts at t + 1 and adds no term.
    sum_tail(st, full_blocks * block_terms + 1, t, alternating, terms);
    // The ordinary sum is the chain of s (see decade_state).
    return {{st.s, binary128_from_fixed(st.fixed)}, {st.s + st.c, st.c}};
}
