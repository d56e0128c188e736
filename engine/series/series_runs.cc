#include "engine/series/series_runs.h"

#include <algorithm>
#include <bit>

#include "base/binary_parts.h"
#include "base/require.h"

namespace {

// For 2^24 <= v <= 2^30: the spacing q of the binary32 values around v (v's
// ulp, a power of two >= 2) and v's significand v / q in [2^23, 2^24).
struct value_grid {
    std::int32_t q;
    std::int32_t significand;
};

value_grid grid_of(std::int32_t v) {
    const int e = std::bit_width(static_cast<std::uint32_t>(v)) - 1;  // 2^e <= v < 2^(e+1)
    const std::int32_t q = std::int32_t{1} << (e - 23);
    return {q, v / q};
}

// hi(v) for v = j * q in a binade with spacing q >= 2 (the proof is at
// last_index_of).
inline std::int32_t last_of(std::int32_t j, std::int32_t q) { return j * q + q / 2 - (j & 1); }

}  // namespace

// Below 2^24 every integer is a binary32 value, and so is the next one: v is
// the only index with binary32(i) == v.
//
// From 2^24 on, let 2^e <= v < 2^(e+1) (e >= 24): the binary32 values there
// are the multiples of q = 2^(e - 23) >= 2, and the next one above v is v + q
// (also when v + q = 2^(e+1)). An integer i with v < i < v + q/2 is nearer v
// than v + q and rounds to v; i = v + q/2 (an integer, q being even) is
// halfway, and rounds to whichever of the two has the even significand. v's
// significand is j = v / q; that of v + q is j + 1 inside the binade and 2^23
// (even) when v + q = 2^(e+1), where j = 2^24 - 1 is odd: either way v + q's
// is even exactly when j is odd. So the halfway index goes to v when j is even
// and to v + q when j is odd: hi(v) = v + q/2 - (j odd ? 1 : 0).
std::int32_t last_index_of(binary32 v) {
    SUMERR_REQUIRE(v >= 1.0f && v <= static_cast<binary32>(max_series_index));
    const auto iv = static_cast<std::int32_t>(v);
    if (iv < runs_begin) return iv;
    const value_grid g = grid_of(iv);
    return last_of(g.significand, g.q);
}

std::int32_t fill_runs(std::int32_t from, std::int32_t last, term_runs& out) {
    SUMERR_REQUIRE(1 <= from && from <= last && last <= max_series_index);
    int n = 0;
    std::int32_t i = from;
    while (n < term_runs::capacity && i <= last) {
        if (i < runs_begin) {
            // One index a run.
            const int m = static_cast<int>(std::min<std::int64_t>({term_runs::capacity - n, last - i + 1, runs_begin - i}));
            for (int k = 0; k < m; ++k) {
                out.first[n + k] = i + k;
                out.count[n + k] = 1;
            }
            for (int k = 0; k < m; ++k) out.magnitude[n + k] = 1.0f / static_cast<binary32>(out.first[n + k]);
            n += m;
            i += m;
            continue;
        }
        // The run of binary32(i), from i on, then whole runs of the same
        // binade: the one holding `last` is the last to start at or before
        // it (binary32 is monotonic), and the binade ends at j = 2^24 - 1.
        const auto v = static_cast<std::int32_t>(static_cast<binary32>(i));
        const value_grid g = grid_of(v);
        const std::int32_t q = g.q, j = g.significand;
        const auto v_last = static_cast<std::int32_t>(static_cast<binary32>(last));
        const std::int32_t j_last = std::min(v_last / q, binary32_frame::high);
        out.first[n] = i;
        out.count[n] = std::min(last_of(j, q), last) - i + 1;
        out.magnitude[n] = 1.0f / static_cast<binary32>(v);
        const int m = static_cast<int>(std::min<std::int32_t>(term_runs::capacity - n - 1, j_last - j));
        // Run j + k starts after run j + k - 1 ends.
        for (int k = 1; k <= m; ++k) {
            const std::int32_t jk = j + k;
            const std::int32_t lo = last_of(jk - 1, q) + 1;
            out.first[n + k] = lo;
            out.count[n + k] = last_of(jk, q) - lo + 1;
        }
        for (int k = 1; k <= m; ++k) out.magnitude[n + k] = 1.0f / static_cast<binary32>((j + k) * q);
        n += m + 1;
        const int end = n - 1;
        // The last run filled may reach beyond `last`.
        const std::int32_t run_last = out.first[end] + out.count[end] - 1;
        if (run_last > last) out.count[end] = last - out.first[end] + 1;
        i = std::min(run_last, last) + 1;
    }
    out.size = n;
    for (int k = n; k < n + term_runs::padding; ++k) {
        out.first[k] = 0;
        out.count[k] = 0;
        out.magnitude[k] = 0.0f;
    }
    return i;
}
