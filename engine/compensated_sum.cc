#include "engine/compensated_sum.h"

#include "engine/trace_flag.h"
#include "engine/two_sum.h"

namespace {

// Nothing inside the summation can change the trace flag (the trace writer
// only writes records), so testing it once on entry and then at every trace
// point of the traced loop behaves exactly like testing it at every point,
// and leaves the untraced loop with no test at all.
template <bool traced>
compensated_result run(std::int32_t n, const binary32* terms) {
    const trace_sink* sink = traced ? current_trace_sink() : nullptr;
    binary32 s = terms[0];
    binary32 c = 0.0f;
    for (std::int32_t i = 2; i <= n; ++i) {
        const two_sum_result r = two_sum(s, terms[i - 1]);
        c = c + r.y;
        if constexpr (traced) {
            if (trace_on() && sink != nullptr) sink->step(i, r.x, r.y);
        }
        s = r.x;
    }
    const compensated_result result{s + c, c};
    if constexpr (traced) {
        if (trace_on() && sink != nullptr) sink->close(s, c);
    }
    return result;
}

}  // namespace

compensated_result compensated_sum(std::int32_t n, const binary32* terms) {
    if (trace_on()) return run<true>(n, terms);
    return run<false>(n, terms);
}
