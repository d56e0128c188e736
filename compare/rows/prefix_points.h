// --prefixes: the counts at which a list's rows are read off, each row the
// first k values of the list, as if the list had been cut there.
#pragma once

#include <cstdint>
#include <vector>

// The most evenly spaced prefixes --prefixes N takes. A method whose value
// depends on the whole of a prefix (the pairwise tree) is summed again for
// each, about (N + 1) / 2 passes over the list in all: 500 at this limit.
inline constexpr std::int64_t prefix_points_max = 1000;

struct prefix_request {
    bool asked = false;
    std::int64_t points = 0;  // N evenly spaced prefixes; 0: at 10, 100, ... values and at the end
};

// The counts of the rows of a list of `count` values, ascending, each once,
// the last `count` itself:
//   points 0: 10, 100, ..., every power of ten below `count`, then `count`
//     (a count that is a power of ten ends with it once; below 10, the count
//     alone; 0 for no values);
//   points N, 1 <= N <= count: floor(j count / N) for j = 1 .. N. Consecutive
//     counts lie count / N >= 1 apart before the floor, so the floors rise
//     strictly; the first is floor(count / N) >= 1, the last `count`, and the
//     gaps are floor(count / N) or one more.
// Requires count >= 0 and 0 <= points <= max(count, 0), points <= prefix_points_max.
std::vector<std::int64_t> prefix_ends(std::int64_t count, std::int64_t points);
