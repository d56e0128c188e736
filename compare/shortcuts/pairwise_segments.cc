/*
 * Sums each count's terms in three steps: its pairwise tree is cut into pieces, the pieces of all
 * counts are summed as separate tasks, and the tree's upper additions then join the results.
 * Cutting and joining share no record of the tree: both recompute the same splits and rely on
 * left-to-right order.
 */
#include "compare/shortcuts/pairwise_segments.h"

#include "base/require.h"
#include "compare/methods/pairwise_sum.h"
#include "compare/shortcuts/binary64_series_terms.h"
#include "compare/shortcuts/work_pool.h"

namespace {

using F = binary64_arithmetic;
using tree = basic_pairwise_sum<F>;

struct segment {
    std::int64_t first;
    std::int64_t length;
};

// The pieces of the tree over first .. first + length - 1, in the tree's order.
void pieces_of(std::int64_t first, std::int64_t length, std::int64_t piece, std::vector<segment>& out) {
    if (length <= piece) {
        out.push_back({first, length});
        return;
    }
    // With `piece` 128, 300 terms split into 144 and 156, then into 72, 72, 72 and 84.
    const std::int64_t half = tree::left_half(length);
    pieces_of(first, half, piece, out);
    pieces_of(first + half, length - half, piece, out);
}

// The tree's additions above its pieces, whose sums come in order from `next`.
double joined(std::int64_t length, std::int64_t piece, const double*& next) {
    // The same test as in pieces_of, or `next` would fall out of step.
    if (length <= piece) return *next++;
    const std::int64_t half = tree::left_half(length);
    // A statement of its own: as arguments of add, the two calls could run in either order and
    // swap sums.
    const double left = joined(half, piece, next);
    const double right = joined(length - half, piece, next);
    return add<F>(left, right);
}

}  // namespace

std::vector<double> binary64_series_pairwise_sums(const std::vector<std::int64_t>& counts, bool alternating,
                                                  std::int64_t workers, std::int64_t piece) {
    SUMERR_REQUIRE(piece >= tree::leaf_limit);
    std::vector<segment> pieces;
    for (const std::int64_t n : counts)
        if (n > 0) pieces_of(1, n, piece, pieces);
    // Sized before the tasks start, so each writes only its own element.
    std::vector<double> sums(pieces.size());
    run_tasks(static_cast<std::int64_t>(pieces.size()), [&](std::int64_t p) {
        const segment s = pieces[static_cast<std::size_t>(p)];
        tree sum(s.length);
        for_binary64_series_blocks(s.first, s.length, alternating,
                                   [&sum](const double* terms, std::int64_t, std::int32_t count) { sum.add(terms, count); });
        sums[static_cast<std::size_t>(p)] = sum.value();
    }, workers);
    std::vector<double> out;
    const double* next = sums.data();
    for (const std::int64_t n : counts) out.push_back(n > 0 ? joined(n, piece, next) : 0.0);
    return out;
}
