#include "compare/shortcuts/series_binary64_sums.h"

#include <algorithm>
#include <cmath>

#include "base/binary_parts.h"
#include "base/stop_request.h"
#include "compare/shortcuts/binary64_runs.h"
#include "compare/methods/series_terms.h"
#include "engine/series/series_runs.h"

// Below 2^24 every term has a magnitude of its own; from there on they come
// in runs of equal terms (engine/series/series_runs.h), which binary64_runs.cc adds
// whole.
//
// THE ORDINARY SUM, SETTLED
//
// Let s > 0 be a normal binary32, s = A u with 2^23 <= A < 2^24 and u its
// ulp. Its binary32 neighbours are s + u above and s - u below, or s - u / 2
// when A = 2^23 (the spacing halves below a power of two). A term t with
// |t| < u / 2 (|t| < u / 4 when A = 2^23) puts s + t nearer s than either
// neighbour, so s + t rounds to s: the term is absorbed, s stays, and its
// partial sum |s| is the same as before. The magnitudes 1 / binary32(i) never
// increase with i (binary32 and the division round monotonically), so once
// the next term is below that bound, every later one is too: from there on
// each term adds 1 to the absorbed count and |s| once more to the exact sum
// of the partial sums (m such terms add |s| m times: add_repeated), and the
// last change stays where it was.
//
// Modes the argument covers: round to nearest, ties to even (s + t nearer s
// than either neighbour rounds to s).
namespace {

bool absorbs_every_later_term(binary32 s, binary32 next_magnitude) {
    static_assert(binary32_arithmetic::mode == rounding_mode::nearest_even,
                  "the settled ordinary sum is proved to nearest, ties to even only");
    const binary_parts<std::uint32_t> p = decompose(s);
    using layout = binary_layout<binary32>;
    if (p.kind != value_class::finite || p.negative || p.significand < layout::hidden_bit) return false;
    const bool power_of_two_sum = p.significand == layout::hidden_bit;
    const binary32 bound = power_of_two<binary32>(p.exponent) * (power_of_two_sum ? 0.25f : 0.5f);
    return next_magnitude < bound;
}

binary32 magnitude_of_term(std::int64_t i) { return 1.0f / static_cast<binary32>(i); }

}  // namespace

series_binary64_sums::series_binary64_sums(bool alternating, evaluation how) : alternating_(alternating), how_(how) {}

void series_binary64_sums::track_ordinary(binary32 term, std::int32_t i) {
    if (ordinary_settled_) return;
    if (i == 1) {
        ordinary_.start(term);
    } else {
        ordinary_.add(term, i);
    }
    ordinary_taken_ = i;
}

void series_binary64_sums::terms_below_runs(std::int32_t from, std::int32_t to) {
    binary32 block[series_block_terms];
    for (std::int32_t i = from; i <= to;) {
        stop_point();
        const std::int32_t count = std::min(series_block_terms, to - i + 1);
        series_terms(i, count, alternating_, block, how_);
        std::int32_t j = 0;
        if (i == 1) {
            wide_.start(block[0]);
            track_ordinary(block[0], 1);
            j = 1;
        }
        if (ordinary_settled_) {
            for (; j < count; ++j) wide_.add(block[j], i + j);
        } else {
            for (; j < count; ++j) {
                wide_.add(block[j], i + j);
                ordinary_.add(block[j], i + j);
            }
            ordinary_taken_ = i + count - 1;
            if (how_ == evaluation::shortcuts)
                ordinary_settled_ = absorbs_every_later_term(ordinary_.s, magnitude_of_term(i + count));
        }
        i += count;
    }
}

void series_binary64_sums::runs_from(std::int32_t from, std::int32_t to) {
    term_runs runs;
    for (std::int32_t i = from; i <= to;) {
        stop_point();
        const std::int32_t next = fill_runs(i, to, runs);
        wide_.d.d = add_runs(wide_.d.value(), runs, alternating_, how_);
        if (!ordinary_settled_) {
            for (int k = 0; k < runs.size; ++k) {
                const std::int32_t end = runs.first[k] + runs.count[k];
                for (std::int32_t t = runs.first[k]; t < end; ++t)
                    ordinary_.add(alternating_ && (t & 1) == 0 ? -runs.magnitude[k] : runs.magnitude[k], t);
            }
            ordinary_taken_ = next - 1;
            // Looked at once a batch of runs: a few runs late at most, which
            // the steps take as they are.
            if (how_ == evaluation::shortcuts)
                ordinary_settled_ = absorbs_every_later_term(ordinary_.s, magnitude_of_term(next));
        }
        i = next;
    }
}

series_binary64_row series_binary64_sums::advance_to(std::int64_t last64) {
    const auto last = static_cast<std::int32_t>(last64);
    auto from = static_cast<std::int32_t>(taken_ + 1);
    if (how_ == evaluation::term_by_term) {
        terms_below_runs(from, last);
    } else {
        if (from < runs_begin) {
            const std::int32_t to = std::min(last, runs_begin - 1);
            terms_below_runs(from, to);
            from = to + 1;
        }
        if (from <= last) runs_from(from, last);
        if (ordinary_settled_) {
            const std::int64_t absorbed = last - ordinary_taken_;
            ordinary_.absorbed += absorbed;
            ordinary_.partials.add_repeated(std::fabs(static_cast<double>(ordinary_.s)), absorbed);
            ordinary_taken_ = last;
        }
    }
    taken_ = last;
    return {wide_, ordinary_};
}
