#include "compare/methods/series_terms.h"

#include <algorithm>
#include <cstring>

#include "base/require.h"
#include "compare/methods/format_arithmetic.h"
#include "engine/series/series.h"
#include "engine/series/series_runs.h"

namespace {

// Indices up to 10^9 fit in 32 bits; each element is computed on its own,
// so the compiler may run the divisions several at a time, each one the
// same correctly rounded binary32 division.
void divide_each(std::int32_t first, std::int32_t count, bool alternating, binary32* out) {
    for (std::int32_t j = 0; j < count; ++j) out[j] = series_term(first + j, alternating);
}

// Each run's terms written with the run's magnitude, and for the
// alternating series with the sign of each index (the rule's product with
// binary32(-1) for an even index is a negation). Eight at a time: the signs
// repeat every two indices, so one pattern of four, held in a register,
// serves the whole run, and its last eight-store may run past the run into
// the next run's terms, which are written after it; only where fewer than
// eight values are left before the end of `out` is the run written value by
// value.
typedef binary32 four_terms __attribute__((vector_size(16)));

void write_run_terms(const term_runs& runs, std::int32_t first, std::int32_t count, bool alternating,
                     binary32* out) {
    for (int k = 0; k < runs.size; ++k) {
        const binary32 x = runs.magnitude[k];
        const std::int32_t at = runs.first[k] - first, n = runs.count[k];
        const binary32 odd = x, even = alternating ? -x : x;
        const four_terms pattern =
            (runs.first[k] & 1) != 0 ? four_terms{odd, even, odd, even} : four_terms{even, odd, even, odd};
        std::int32_t j = 0;
        if (at + n + 8 <= count) {
            for (; j < n; j += 8) {
                std::memcpy(out + at + j, &pattern, sizeof pattern);
                std::memcpy(out + at + j + 4, &pattern, sizeof pattern);
            }
        }
        for (; j < n; ++j) out[at + j] = pattern[j % 4];
    }
}

}  // namespace

// From 2^24 on the indices of a run share binary32(i), hence the quotient
// (engine/series/series_runs.h): the run's one division serves all its terms, and
// the alternating signs follow the indices' parity as before.
//
// Modes the argument covers: round to nearest, ties to even (where the runs
// begin and end is where i rounds to nearest to the next binary32).
void series_terms_by_runs(std::int64_t first64, std::int32_t count, bool alternating, binary32* out, term_runs& runs,
                          const std::function<void(const term_runs&)>& take_runs) {
    static_assert(binary32_arithmetic::mode == rounding_mode::nearest_even,
                  "the runs of equal terms are those of rounding i to nearest, ties to even");
    SUMERR_REQUIRE(first64 >= runs_begin && count >= 0 && first64 + count - 1 <= max_series_index);
    const auto first = static_cast<std::int32_t>(first64);
    const std::int32_t last = first + count - 1;
    for (std::int32_t i = first; i <= last;) {
        const std::int32_t next = fill_runs(i, last, runs);
        write_run_terms(runs, first, count, alternating, out);
        if (take_runs) take_runs(runs);
        i = next;
    }
}

void series_terms(std::int64_t first64, std::int32_t count, bool alternating, binary32* out, evaluation how) {
    SUMERR_REQUIRE(first64 >= 1 && count >= 0 && first64 + count - 1 <= max_series_index);
    const auto first = static_cast<std::int32_t>(first64);
    if (how == evaluation::term_by_term || first + count <= runs_begin) {
        divide_each(first, count, alternating, out);
        return;
    }
    const std::int32_t below = std::max(0, runs_begin - first);
    divide_each(first, below, alternating, out);
    term_runs runs;
    series_terms_by_runs(first + below, count - below, alternating, out + below, runs, {});
}
