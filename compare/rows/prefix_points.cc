/*
 * Turns a list's length into rising cut points, by powers of ten or evenly spaced, ending at the
 * length itself.
 */
#include "compare/rows/prefix_points.h"

#include "base/decade.h"
#include "base/require.h"

std::vector<std::int64_t> prefix_ends(std::int64_t count, std::int64_t points) {
    SUMERR_REQUIRE(count >= 0 && points >= 0 && points <= prefix_points_max && (points == 0 || points <= count));
    std::vector<std::int64_t> ends;
    if (points == 0) {
        // Strictly below count, so 1000 gives 10, 100, then 1000 once; k stops at 18 because 10^19
        // exceeds int64.
        for (int k = 1; k <= 18 && decade_end(k) < count; ++k) ends.push_back(decade_end(k));
        ends.push_back(count);
        return ends;
    }
    // j count < 2^10 2^63: the product in 128 bits, the quotient below count.
    for (std::int64_t j = 1; j <= points; ++j)
        ends.push_back(static_cast<std::int64_t>(static_cast<__int128>(j) * count / points));
    return ends;
}
