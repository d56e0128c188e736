/*
 * Runs the compensated step over a term array in one templated loop, traced or untraced. The
 * running sum leaves through a reference beside the result: compensated_sum drops it,
 * compensated_and_ordinary_sum passes it to its caller.
 */
#include "engine/compensated_sum.h"

#include "base/prefetch.h"
#include "base/require.h"
#include "engine/compensated_step.h"
#include "engine/trace_sink.h"

namespace {

// One loop with trace points and one without: the untraced one has no test at all.
template <bool traced>
compensated_result run(std::int32_t n, const binary32* terms, [[maybe_unused]] const trace_sink* sink,
                       binary32& running_sum) {
    SUMERR_REQUIRE(n >= 1);
    binary32 s = terms[0];
    binary32 c = 0.0f;
    // i is the 1-based number the sink receives, hence terms[i - 1]; n = 1 skips the loop.
    for (std::int32_t i = 2; i <= n; ++i) {
        prefetch_ahead(terms + i);
        const binary32 y = compensated_step(s, c, terms[i - 1]);
        if constexpr (traced) sink->step(i, s, y);
    }
    // The corrected sum goes only into the result; s stays uncorrected for running_sum and the
    // sink's close.
    const compensated_result result{s + c, c};
    running_sum = s;
    if constexpr (traced) sink->close(s, c);
    return result;
}

}  // namespace

compensated_result compensated_sum(std::int32_t n, const binary32* terms, const trace_sink* trace) {
    binary32 running_sum = 0.0f;
    if (trace != nullptr) return run<true>(n, terms, trace, running_sum);
    return run<false>(n, terms, nullptr, running_sum);
}

compensated_result compensated_and_ordinary_sum(std::int32_t n, const binary32* terms, binary32& ordinary) {
    return run<false>(n, terms, nullptr, ordinary);
}
