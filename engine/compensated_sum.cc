#include "engine/compensated_sum.h"

#include "engine/trace_sink.h"
#include "engine/two_sum.h"

namespace {

// One loop with trace points and one without: the untraced one has no test at all.
template <bool traced>
compensated_result run(std::int32_t n, const binary32* terms, const trace_sink* sink) {
    binary32 s = terms[0];
    binary32 c = 0.0f;
    for (std::int32_t i = 2; i <= n; ++i) {
        const two_sum_result r = two_sum(s, terms[i - 1]);
        c = c + r.y;
        if constexpr (traced) {
            if (sink != nullptr) sink->step(i, r.x, r.y);
        }
        s = r.x;
    }
    const compensated_result result{s + c, c};
    if constexpr (traced) {
        if (sink != nullptr) sink->close(s, c);
    }
    return result;
}

}  // namespace

compensated_result compensated_sum(std::int32_t n, const binary32* terms, const trace_sink* trace) {
    if (trace != nullptr) return run<true>(n, terms, trace);
    return run<false>(n, terms, nullptr);
}
