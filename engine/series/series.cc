#include "engine/series/series.h"

#include "base/require.h"
#include "engine/compensated_step.h"
#include "base/processor_features.h"
#include "engine/list_sums.h"
#include "engine/series/series_fixed_point.h"
#include "engine/series/series_pipeline.h"

series_sums generate_series(std::int32_t t, bool alternating, binary32* terms) {
    SUMERR_REQUIRE(1 <= t && t <= max_series_terms);
    binary32 ordinary = 0.0f;
    binary128 exact = 0;
    for (std::int32_t i = 1; i <= t; ++i) {
        const binary32 term = series_term(i, alternating);
        terms[i - 1] = term;
        ordinary = ordinary + term;
        exact = exact + widen(term);
    }
    return {ordinary, exact};
}

namespace {

// The terms after the full blocks (fewer than a block), one at a time.
void sum_tail(decade_state& st, std::int32_t first, std::int32_t last, bool alternating, binary32* terms) {
    double exact = 0.0;  // exact: a part of one block
    for (std::int32_t i = first; i <= last; ++i) {
        const binary32 term = series_term(i, alternating);
        if (terms != nullptr) terms[i - first] = term;
        exact += static_cast<double>(term);
        compensated_step(st.s, st.c, term, i, st.last_s, st.last_c);
    }
    st.fixed += series_fixed_from(exact);
}

// Terms first..last from st; terms (if not null) holds them from first on.
// With `track`, the indices of the last changes too.
void pipeline_terms(decade_state& st, std::int32_t first, std::int32_t last, bool alternating, binary32* terms,
                    bool allow_wide_lanes, bool track) {
    const std::int32_t full_blocks = (last - first + 1) / block_terms;
    if (full_blocks >= 1) {
#if defined(__x86_64__)  // the 8-lane blocks exist on x86-64 only
        if (allow_wide_lanes && processor_has_avx2()) {
            run_full_blocks_wide(alternating, track, first, full_blocks, terms, st);
        } else {
            run_full_blocks_lanes<4>(alternating, track, first, full_blocks, terms, st);
        }
#else
        (void)allow_wide_lanes;
        run_full_blocks_lanes<4>(alternating, track, first, full_blocks, terms, st);
#endif
    }
    const std::int32_t done = full_blocks * block_terms;
    sum_tail(st, first + done, last, alternating, terms != nullptr ? terms + done : nullptr);
}

}  // namespace

series_decade sum_series_decade(std::int32_t t, bool alternating, binary32* terms, bool allow_wide_lanes) {
    SUMERR_REQUIRE(1 <= t && t <= max_series_terms && rounds_to_nearest());
    decade_state st{0.0f, 0.0f, 0, 0, 0};
    pipeline_terms(st, 1, t, alternating, terms, allow_wide_lanes, false);
    // The ordinary sum is the chain of s (see decade_state).
    return {{st.s, binary128_from_fixed(st.fixed)}, {st.s + st.c, st.c}};
}

void pipeline_series_terms(std::int32_t first, std::int32_t last, bool alternating, chain_state& chains,
                           std::int64_t& exact_fixed, bool allow_wide_lanes) {
    SUMERR_REQUIRE(1 <= first && first <= last && last <= max_series_index);
    decade_state st{chains.s, chains.c, 0, chains.last_s_change, chains.last_c_change};
    pipeline_terms(st, first, last, alternating, nullptr, allow_wide_lanes, true);
    chains.s = st.s;
    chains.c = st.c;
    chains.last_s_change = st.last_s;
    chains.last_c_change = st.last_c;
    chains.terms_pipelined += last - first + 1;
    exact_fixed += st.fixed;
}
