// Every form that takes runs of equal terms at once, in every format it
// serves, against the term loop of the same accumulator (its own add, one
// term at a time), bit for bit and field by field: one typed harness over
// method x format x regime. The entries: every streamed method by its
// stretches (stretch_runs.h) in binary16, bfloat16 and binary32 (the all-stay
// regime everywhere, and the wider sum's frame walk in the 16-bit formats);
// binary32's Kahan runs form (its walk while s stays, a run at a time and a
// batch at a time, and its repeating pairs) and SumK's (its skip, r's walk
// and the chains); the frame walk itself in each format. The states and
// terms are random (a fixed seed, printed) and at the edges: zeros,
// subnormals, ties, sums at a power of two and at the top of their binade,
// overflow, long runs.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/binary_parts.h"
#include "compare/shortcuts/frame_walk.h"
#include "compare/shortcuts/kahan_runs.h"
#include "compare/shortcuts/stretch_runs.h"
#include "compare/shortcuts/sum_k3_runs.h"
#include "engine/series/series_runs.h"
#include "tests/compare/random_binary32.h"
#include "tests/compare/shortcuts/binary32_run_edges.h"
#include "tests/compare/shortcuts/run_states.h"

namespace {

// A batch of runs from a state: what every entry takes.
struct batch_case {
    std::array<binary32, 3> state{};
    term_runs runs;
    bool alternating = false;
};

// The term loop: every term of every run by the accumulator's own add.
template <class A>
void term_loop(A& a, const term_runs& runs, bool alternating) {
    for (int k = 0; k < runs.size; ++k)
        for (std::int64_t i = runs.first[k]; i < std::int64_t{runs.first[k]} + runs.count[k]; ++i)
            a.add(alternating && (i & 1) == 0 ? -runs.magnitude[k] : runs.magnitude[k], i);
}

// ENTRIES: an accumulator, its format, how it takes a batch.

// A streamed method by its stretches, run by run.
template <class F, template <class> class M>
struct by_stretches {
    using arithmetic = F;
    using accumulator = M<F>;
    static constexpr bool positive_terms_only = false;
    static void take(accumulator& a, const term_runs& runs, bool alternating) {
        for (int k = 0; k < runs.size; ++k)
            add_stretches(a, runs.magnitude[k], runs.first[k], runs.count[k], alternating, evaluation::shortcuts);
    }
};

// Kahan's edges (binary32_run_edges.h), each with every sign turned too, as
// single runs whose first term is x itself (an odd first index).
std::vector<std::pair<std::string, batch_case>> kahan_edge_batches() {
    std::vector<std::pair<std::string, batch_case>> out;
    for (const binary32_run_edges::kahan_case& e : binary32_run_edges::kahan_edges) {
        for (const binary32_run_edges::kahan_case& t : {e, binary32_run_edges::negated(e)}) {
            for (const bool alternating : {false, true}) {
                batch_case b;
                b.state = {t.s, t.c, 0.0f};
                b.alternating = alternating;
                b.runs.size = 1;
                b.runs.magnitude[0] = t.x;
                b.runs.first[0] = (1 << 24) + 1;
                b.runs.count[0] = static_cast<std::int32_t>(t.count);
                out.emplace_back(std::string("Kahan's edge: ") + t.name + (t.s == e.s ? "" : ", signs turned"), b);
            }
        }
    }
    return out;
}

// binary32's Kahan runs form: a batch at once (one walk over a harmonic
// batch; the pairs of the alternating one) and a run at a time.
struct kahan_batches {
    using arithmetic = binary32_arithmetic;
    using accumulator = kahan_run_accumulator;
    static constexpr bool positive_terms_only = false;
    static void take(accumulator& a, const term_runs& runs, bool alternating) { a.add_runs(runs, alternating); }
    static auto own_edges() { return kahan_edge_batches(); }
};
struct kahan_single_runs {
    using arithmetic = binary32_arithmetic;
    using accumulator = kahan_run_accumulator;
    static constexpr bool positive_terms_only = false;
    static void take(accumulator& a, const term_runs& runs, bool alternating) {
        for (int k = 0; k < runs.size; ++k) {
            const binary32 x = runs.magnitude[k];
            if (alternating)
                a.add_alternating_run((runs.first[k] & 1) != 0 ? x : -x, runs.count[k]);
            else
                a.add_run(x, runs.count[k]);
        }
    }
    static auto own_edges() { return kahan_edge_batches(); }
};
// binary32's SumK runs form, a batch at once.
struct sum_k3_batches {
    using arithmetic = binary32_arithmetic;
    using accumulator = sum_k3_run_accumulator;
    static constexpr bool positive_terms_only = false;
    static void take(accumulator& a, const term_runs& runs, bool alternating) { a.add_runs(runs, alternating); }
    // SumK's edges (binary32_run_edges.h).
    static auto own_edges() {
        std::vector<std::pair<std::string, batch_case>> out;
        for (const binary32_run_edges::sum_k3_case& e : binary32_run_edges::sum_k3_edges) {
            batch_case b;
            b.state = {e.s1, e.u, e.r};
            b.runs = e.runs;
            b.alternating = e.alternating;
            out.emplace_back(std::string("SumK's edge: ") + e.name, b);
        }
        return out;
    }
};

// The frame walk itself: v walked down by the terms, inside the
// half-spacings of a sum s (Kahan's regime) or without bounds (SumK's r,
// the wider sum); its term loop the checked step, which stops the walk for
// good where a landing would leave the bounds. Terms > 0, normal.
template <class F>
struct walked_value {
    binary32 v = 0, s = 0;
    bool stopped = false;
    basic_walk_bounds<binary32> bounds() const {
        basic_walk_bounds<binary32> b;
        if (!half_spacings_of<F>(s, b)) b = {};
        return b;
    }
    void add(binary32 x, std::int64_t) {
        if (stopped) return;
        const basic_walk_bounds<binary32> b = bounds();
        const binary32 next = sub<F>(v, x);
        stopped = !(next < b.above && next > -b.below);
        if (!stopped) v = next;
    }
};
template <class F>
std::array<std::uint32_t, 2> state_bits(const walked_value<F>& w) {
    return {bits_of(w.v), w.stopped ? 1u : 0u};
}
template <class F>
void set_state(walked_value<F>& w, const std::array<binary32, 3>& v) {
    w.v = v[1];
    w.s = (bits_of(v[2]) & 1) != 0 ? v[0] : std::numeric_limits<binary32>::infinity();
}

template <class F>
struct walks {
    using arithmetic = F;
    using accumulator = walked_value<F>;
    static constexpr bool positive_terms_only = true;
    static void take(accumulator& a, const term_runs& runs, bool) {
        const basic_walk_bounds<binary32> b = a.bounds();
        binary_frame_walk<F> walk(a.v);
        for (int k = 0; k < runs.size && !a.stopped; ++k)
            a.stopped = walk.take(b, runs.magnitude[k], runs.count[k]) < runs.count[k];
    }
};

// THE HARNESS

template <class E>
class RunsForms : public ::testing::Test {
protected:
    using F = typename E::arithmetic;
    using A = typename E::accumulator;

    static binary32 in_format(binary32 v) { return F::round(v); }

    // The batch both ways from the same state, every field compared.
    static void expect_as_term_loop(const batch_case& t, const std::string& what) {
        A fast{}, plain{};
        set_state(fast, t.state);
        set_state(plain, t.state);
        if constexpr (requires { plain.how; }) plain.how = evaluation::term_by_term;
        const std::string from = text_of(fast);
        E::take(fast, t.runs, t.alternating);
        term_loop(plain, t.runs, t.alternating);
        const auto failure = [&] {
            return what + (t.alternating ? ", alternating" : ", harmonic") + ", from" + from + ":" + text_of(fast) +
                   " against" + text_of(plain);
        };
        ASSERT_TRUE(state_key(fast) == state_key(plain)) << failure();
        ASSERT_TRUE(notes_of(fast) == notes_of(plain)) << failure();
        ASSERT_TRUE(sums_of(fast) == sums_of(plain)) << failure();
    }

    // The precision and the normal exponents of F.
    static constexpr format_traits facts = F::policy.facts();
};

using entries = ::testing::Types<
    by_stretches<binary16_arithmetic, basic_ordinary_tracker>, by_stretches<binary16_arithmetic, basic_compensated_accumulator>,
    by_stretches<binary16_arithmetic, basic_kahan_accumulator>, by_stretches<binary16_arithmetic, basic_neumaier_accumulator>,
    by_stretches<binary16_arithmetic, basic_sum_k3_accumulator>, by_stretches<binary16_arithmetic, basic_wider_accumulator>,
    by_stretches<binary16_arithmetic, basic_magnitude_accumulator>,
    by_stretches<binary16_arithmetic, basic_priest_accumulator>, by_stretches<binary16_arithmetic, sum_k5_accumulator>,
    by_stretches<bfloat16_arithmetic, basic_ordinary_tracker>, by_stretches<bfloat16_arithmetic, basic_compensated_accumulator>,
    by_stretches<bfloat16_arithmetic, basic_kahan_accumulator>, by_stretches<bfloat16_arithmetic, basic_neumaier_accumulator>,
    by_stretches<bfloat16_arithmetic, basic_sum_k3_accumulator>, by_stretches<bfloat16_arithmetic, basic_wider_accumulator>,
    by_stretches<bfloat16_arithmetic, basic_magnitude_accumulator>,
    by_stretches<bfloat16_arithmetic, basic_priest_accumulator>, by_stretches<bfloat16_arithmetic, sum_k5_accumulator>,
    by_stretches<binary32_arithmetic, basic_ordinary_tracker>, by_stretches<binary32_arithmetic, basic_compensated_accumulator>,
    by_stretches<binary32_arithmetic, basic_kahan_accumulator>, by_stretches<binary32_arithmetic, basic_neumaier_accumulator>,
    by_stretches<binary32_arithmetic, basic_sum_k3_accumulator>, by_stretches<binary32_arithmetic, basic_wider_accumulator>,
    by_stretches<binary32_arithmetic, basic_magnitude_accumulator>,
    by_stretches<binary32_arithmetic, basic_priest_accumulator>, by_stretches<binary32_arithmetic, sum_k5_accumulator>,
    kahan_batches, kahan_single_runs, sum_k3_batches, walks<binary32_arithmetic>, walks<binary16_arithmetic>,
    walks<bfloat16_arithmetic>>;
TYPED_TEST_SUITE(RunsForms, entries);

// Random states and batches: the first state value anywhere in the format's
// range, each next one 1 to p + 6 binades below the one before (either
// sign), magnitudes from far below the last one's spacing to beyond the
// first's, with few significand bits at times (steps halfway in a frame),
// negative at times, now and then a zero or a subnormal of the format, an
// empty run or a long one; 1 to 6 runs a batch, the indices' parity random;
// now and then a state value 0 or subnormal. Every value is one of the
// format's.
TYPED_TEST(RunsForms, RandomBatchesAsTheTermLoop) {
    using T = RunsForms<TypeParam>;
    const int p = T::facts.precision;
    const int top = std::min(20, T::facts.max_exponent - 3), bottom = std::max(-20, T::facts.min_exponent + 8);
    const binary32 smallest = std::ldexp(1.0f, T::facts.min_exponent - p + 1);
    constexpr std::uint32_t seed = 20270103;
    std::printf("random states and batches from seed %u\n", static_cast<unsigned>(seed));
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 g(seed);
    const int cases = TypeParam::arithmetic::format == number_format::fp32 ? 20000 : 6000;
    for (int n = 0; n < cases; ++n) {
        batch_case t;
        t.alternating = !TypeParam::positive_terms_only && (g() & 1) != 0;
        int e = bottom + static_cast<int>(g() % static_cast<std::uint32_t>(top - bottom + 1));
        for (binary32& v : t.state) {
            v = T::in_format(random_value(g, e));
            const std::uint32_t odd = g() % 32;
            if (odd == 0) v = 0.0f;
            if (odd == 1) v = -0.0f;
            if (odd == 2) v = 3 * smallest;
            e -= 1 + static_cast<int>(g() % static_cast<std::uint32_t>(p + 6));
        }
        e += 1;
        const int ex = e - p + static_cast<int>(g() % static_cast<std::uint32_t>(p + 6));
        t.runs.size = 1 + static_cast<int>(g() % 6);
        std::int32_t first = (1 << 24) + static_cast<std::int32_t>(g() % 2);
        for (int k = 0; k < t.runs.size; ++k) {
            const std::uint32_t odd = g() % 16;
            binary32 x = T::in_format(random_value(g, std::max(ex - static_cast<int>(g() % 3), T::facts.min_exponent)));
            if (odd > 1 || TypeParam::positive_terms_only) x = std::fabs(x);
            if (odd == 2 && !TypeParam::positive_terms_only) x = 0.0f;
            if (odd == 3 && !TypeParam::positive_terms_only) x = smallest;
            t.runs.magnitude[k] = x;
            t.runs.first[k] = first;
            t.runs.count[k] = odd == 4 ? 0 : odd == 5 ? static_cast<std::int32_t>(g() % 20000) : static_cast<std::int32_t>(g() % 300);
            first += t.runs.count[k];
        }
        T::expect_as_term_loop(t, "case " + std::to_string(n));
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// The edges, in the format's own terms (p its precision, w = 2^(1-p) the
// spacing above 1): sums at 1 and at 1 + w with terms at half a spacing
// above (a tie each way) and below (toward a power of two); a second value
// at the top and the bottom of its binade; zeros of both signs, the
// smallest subnormal, the largest finite number with a term at its
// overflow tie, infinities and NaNs; each as a single run of a few terms
// and of many, both series, and with every sign turned; then an entry's
// own edges (binary32's Kahan and SumK forms: binary32_run_edges.h).
TYPED_TEST(RunsForms, EdgesAsTheTermLoop) {
    using T = RunsForms<TypeParam>;
    const int p = T::facts.precision;
    const binary32 w = std::ldexp(1.0f, 1 - p), smallest = std::ldexp(1.0f, T::facts.min_exponent - p + 1);
    const binary32 largest = std::ldexp(2.0f - w, T::facts.max_exponent);
    const binary32 overflow_tie = std::ldexp(1.0f, T::facts.max_exponent - p);
    const binary32 inf = std::numeric_limits<binary32>::infinity(), nan = std::numeric_limits<binary32>::quiet_NaN();
    struct edge {
        const char* name;
        std::array<binary32, 3> state;
        binary32 x;
    };
    const std::vector<edge> edges{
        {"tie above an even sum", {1.0f, w / 8, w / 64}, w / 2},
        {"tie above an odd sum", {1.0f + w, w / 8, -w / 64}, w / 2},
        {"half a spacing below a power of two", {1.0f, -w / 8, w / 64}, w / 4},
        {"beyond half a spacing", {1.0f, w / 4, 0.0f}, w / 2 + w / 4},
        {"second value at its binade's top", {1.0f, w / 2 - w / 2 * w, w / 4 * w}, w * w / 8},
        {"second value at its binade's bottom", {1.0f, w / 4, w / 8 * w}, w * w / 16},
        {"second value halfway steps", {4.0f, 3 * w / 4, 0.0f}, 3 * w * w / 16},
        {"far below every spacing", {1.0f, w / 8, w / 64}, w * w * w},
        {"zeros", {0.0f, -0.0f, 0.0f}, 0.0f},
        {"negative zeros", {-0.0f, -0.0f, -0.0f}, 0.0f},
        {"a zero sum, terms of the smallest subnormal", {0.0f, 0.0f, 0.0f}, smallest},
        {"subnormal sums", {5 * smallest, smallest, 0.0f}, smallest},
        {"the largest finite sum, a term at its overflow tie", {largest, 0.0f, 0.0f}, overflow_tie},
        {"infinite sum", {inf, w, 0.0f}, w},
        {"NaN correction", {1.0f, nan, 0.0f}, w},
        {"infinite term", {1.0f, w / 8, 0.0f}, inf},
    };
    for (const edge& e : edges) {
        for (const std::int32_t count : {1, 2, 7, 300, 40000}) {
            for (const bool turned : {false, true}) {
                for (const bool alternating : {false, true}) {
                    const binary32 x = T::in_format(turned ? -e.x : e.x);
                    if (TypeParam::positive_terms_only && (alternating || !(std::isnormal(x) && x > 0))) continue;
                    batch_case t;
                    for (std::size_t j = 0; j < 3; ++j) t.state[j] = T::in_format(turned ? -e.state[j] : e.state[j]);
                    t.alternating = alternating;
                    t.runs.size = 1;
                    t.runs.magnitude[0] = x;
                    t.runs.first[0] = (1 << 24) + (count & 1);
                    t.runs.count[0] = count;
                    T::expect_as_term_loop(t, std::string(e.name) + ", " + std::to_string(count) + " terms" +
                                                  (turned ? ", signs turned" : ""));
                    if (::testing::Test::HasFatalFailure()) return;
                }
            }
        }
    }
    // An entry's own edges, at the ends of its argument.
    if constexpr (requires { TypeParam::own_edges(); }) {
        for (const auto& [name, t] : TypeParam::own_edges()) {
            T::expect_as_term_loop(t, name);
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
}

}  // namespace
