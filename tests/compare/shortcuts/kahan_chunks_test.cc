// Kahan's sum over chunks from predicted states against its plain loop over
// the same terms, every chunk's end bit for bit: from the true state the
// series' first 2^20 terms leave, from states whose predictions fail at the
// first step (its D changes), from states not of the predicted form, and
// with predictions made wrong on purpose (exact sums off by a jump or by
// every chunk its own amount).
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "base/binary_parts.h"
#include "compare/shortcuts/binary64_series_terms.h"
#include "compare/shortcuts/kahan_chunks.h"

namespace {

constexpr int unit = -82;

struct chunked {
    std::vector<term_chunk> chunks;
    std::vector<unit_count> exact_before;  // relative to the start: E is a constant off, D takes it
};

// Chunks of `size` terms from `first`, `count` of them.
chunked chunks_of(std::int64_t first, std::int64_t size, int count, bool alternating) {
    chunked c;
    unit_count e = 0;
    std::vector<double> terms(static_cast<std::size_t>(size));
    for (int j = 0; j < count; ++j) {
        const term_chunk k{first + j * size, size};
        c.chunks.push_back(k);
        c.exact_before.push_back(e);
        for (std::int64_t at = 0; at < size; at += binary64_block_terms) {
            const auto n = static_cast<std::int32_t>(std::min<std::int64_t>(binary64_block_terms, size - at));
            write_binary64_series_terms(k.first + at, n, alternating, terms.data());
            for (std::int32_t m = 0; m < n; ++m) {
                unit_count v = 0;
                EXPECT_TRUE(units_of(terms[static_cast<std::size_t>(m)], unit, v));
                e += v;
            }
        }
    }
    return c;
}

std::vector<binary64_kahan> plain_loop(const chunked& c, binary64_kahan k, bool alternating) {
    std::vector<binary64_kahan> ends;
    for (const term_chunk& chunk : c.chunks) {
        for (std::int64_t i = chunk.first; i < chunk.first + chunk.count; ++i) {
            double t = 0;
            write_binary64_series_terms(i, 1, alternating, &t);
            k.add(t, i);
        }
        ends.push_back(k);
    }
    return ends;
}

void expect_chunks_as_plain_loop(const chunked& c, const binary64_kahan& start, bool alternating) {
    const std::vector<binary64_kahan> fast = kahan_over_chunks(c.chunks, c.exact_before, unit, start, alternating);
    const std::vector<binary64_kahan> plain = plain_loop(c, start, alternating);
    ASSERT_EQ(fast.size(), plain.size());
    for (std::size_t j = 0; j < fast.size(); ++j) {
        EXPECT_EQ(bits_of(fast[j].s), bits_of(plain[j].s)) << "chunk " << j;
        EXPECT_EQ(bits_of(fast[j].c), bits_of(plain[j].c)) << "chunk " << j;
    }
}

binary64_kahan state(double s, double c) {
    binary64_kahan k;
    k.s = s;
    k.c = c;
    return k;
}

// Kahan's state after the series' first 2^20 terms, by the plain loop.
binary64_kahan after_the_prefix(bool alternating) {
    binary64_kahan k;
    for (std::int64_t i = 1; i <= (1 << 20); ++i) {
        double t = 0;
        write_binary64_series_terms(i, 1, alternating, &t);
        if (i == 1) k.start(t); else k.add(t, i);
    }
    return k;
}

TEST(KahanChunks, FromTheSeriesOwnPrefix) {
    for (const bool alternating : {false, true}) {
        SCOPED_TRACE(alternating ? "alternating" : "harmonic");
        const binary64_kahan k = after_the_prefix(alternating);
        // Chunks of every length class: whole ones and one cut short.
        chunked c = chunks_of((1 << 20) + 1, 1 << 14, 37, alternating);
        c.chunks.back().count -= 1001;
        expect_chunks_as_plain_loop(c, k, alternating);
    }
}

// States whose first steps are not exact (c has bits below the terms'
// spacing: y = t - c rounds, and D moves), and states not of the predicted
// form (c with bits below the unit, or s not the sum rounded): the plain
// loop's ends all the same.
TEST(KahanChunks, FromStatesThePredictionDoesNotHold) {
    const binary64_kahan starts[] = {
        state(14.0, 3 * 0x1p-80),         // y rounds at the first step
        state(14.0, -0x1p-75 - 0x1p-81),  // the other sign
        state(14.0, 0x1p-90),             // c below the unit
        state(14.0, 0x1p-40),             // s is not fl(s - c)
        state(0.75, -0x1p-55),
    };
    for (const bool alternating : {false, true})
        for (const binary64_kahan& start : starts) {
            SCOPED_TRACE(std::string(alternating ? "alternating" : "harmonic") + ", s " + std::to_string(start.s) +
                         ", c " + std::to_string(start.c));
            expect_chunks_as_plain_loop(chunks_of((1 << 20) + 1, 1 << 12, 23, alternating), start, alternating);
        }
}

// Wrong predictions cost time only: with E off by 2^-22 from the fourth
// chunk on, or by a different amount at every chunk, every end is still the
// plain loop's.
TEST(KahanChunks, WrongPredictionsAreNeverKept) {
    for (const bool alternating : {false, true}) {
        SCOPED_TRACE(alternating ? "alternating" : "harmonic");
        const binary64_kahan k = after_the_prefix(alternating);
        const chunked right = chunks_of((1 << 20) + 1, 1 << 12, 29, alternating);
        chunked jump = right, scattered = right;
        for (std::size_t j = 0; j < right.chunks.size(); ++j) {
            if (j >= 3) jump.exact_before[j] += unit_count{1} << 60;
            scattered.exact_before[j] += static_cast<unit_count>(j * j) << 40;
        }
        const std::vector<binary64_kahan> plain = plain_loop(right, k, alternating);
        for (const chunked* c : {&jump, &scattered}) {
            const std::vector<binary64_kahan> fast = kahan_over_chunks(c->chunks, c->exact_before, unit, k, alternating);
            ASSERT_EQ(fast.size(), plain.size());
            for (std::size_t j = 0; j < fast.size(); ++j) {
                EXPECT_EQ(bits_of(fast[j].s), bits_of(plain[j].s)) << "chunk " << j;
                EXPECT_EQ(bits_of(fast[j].c), bits_of(plain[j].c)) << "chunk " << j;
            }
        }
    }
}

}  // namespace
