// Drives the companion's methods a run of equal terms at a time (Kahan's
// sum: add_run and add_alternating_run, or add_runs over batches of up to
// eight harmonic runs; SumK: add_runs, a run a batch) from
// arbitrary bytes, and holds them against the same methods' term loops, bit
// for bit, after every run. The bytes choose the starting state (raw bits:
// zeros, subnormals, infinities, NaNs; or s anywhere with c some binades
// below it; SumK's s1 and u are Kahan's s and c, its r below u) and the
// runs: a term (raw, or scaled from s's spacing, with few significand bits
// at times, for steps halfway in c's frame), a count of up to 4095 and the
// kind of run. Any difference is a finding, printed with the state the run
// started from. The same runs, their terms rounded to binary16 and
// bfloat16, go to every streamed method of those formats by its stretches
// (stretch_runs.h), from the same state rounded to the format, against the
// term loop of each, every field compared after every run.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "base/binary_parts.h"
#include "compare/rows/format_methods.h"
#include "compare/shortcuts/kahan_runs.h"
#include "compare/shortcuts/stretch_runs.h"
#include "compare/shortcuts/sum_k3_runs.h"
#include "fuzz/input_bytes.h"
#include "tests/compare/shortcuts/run_states.h"

namespace {

struct three {
    binary32 a, b, c;
};

void report(const char* what, three from, binary32 x, std::int64_t count, three got, three want) {
    std::fprintf(stderr,
                 "%s differs from its term loop: from %08x %08x %08x, term %08x, count %lld\n"
                 "  runs:      %08x %08x %08x\n  term loop: %08x %08x %08x\n",
                 what, bits_of(from.a), bits_of(from.b), bits_of(from.c), bits_of(x), static_cast<long long>(count),
                 bits_of(got.a), bits_of(got.b), bits_of(got.c), bits_of(want.a), bits_of(want.b), bits_of(want.c));
    std::abort();
}

bool same(three x, three y) {
    return bits_of(x.a) == bits_of(y.a) && bits_of(x.b) == bits_of(y.b) && bits_of(x.c) == bits_of(y.c);
}

three kahan_state(const kahan_accumulator& k) { return {k.s, k.c, 0.0f}; }
three sum_k3_state(const sum_k3_accumulator& k) { return {k.s1, k.u, k.r}; }

// The run added to the end of a batch (which must have room for it).
void one_more_run(term_runs& runs, binary32 magnitude, std::int32_t first, std::int32_t count) {
    runs.magnitude[runs.size] = magnitude;
    runs.first[runs.size] = first;
    runs.count[runs.size] = count;
    ++runs.size;
}

// The run as a batch of its own for SumK, its indices from `first` on.
void one_run(term_runs& runs, binary32 magnitude, std::int32_t first, std::int32_t count) {
    runs.size = 0;
    one_more_run(runs, magnitude, first, count);
}

// Every streamed method of F and the magnitudes, by its stretches and by
// its term loop, side by side from one state.
template <class F>
class format_stretches {
public:
    explicit format_stretches(const std::array<binary32, 3>& state) {
        std::array<binary32, 3> in_format{};
        for (std::size_t j = 0; j < 3; ++j) in_format[j] = F::round(state[j]);
        std::apply([&](auto&... m) { (set_state(m, in_format), ...); }, fast_.methods);
        std::apply([&](auto&... m) { (set_state(m, in_format), ...); }, plain_.methods);
    }

    // The run x (rounded to F), count times from index `first` (>= 2).
    void take(binary32 x, std::int64_t first, std::int64_t count, bool alternating) {
        const binary32 t = F::round(x);
        std::apply([&](auto&... m) { (add_stretches(m, t, first, count, alternating, evaluation::shortcuts), ...); },
                   fast_.methods);
        std::apply([&](auto&... m) {
            for (std::int64_t i = first; i < first + count; ++i) (m.add(alternating && (i & 1) == 0 ? -t : t, i), ...);
        }, plain_.methods);
        compare(std::make_index_sequence<std::tuple_size_v<decltype(fast_.methods)>>{}, t, count);
    }

private:
    template <std::size_t... I>
    void compare(std::index_sequence<I...>, binary32 t, std::int64_t count) {
        (compare_one(std::get<I>(fast_.methods), std::get<I>(plain_.methods), t, count), ...);
    }
    template <class A>
    void compare_one(const A& fast, const A& plain, binary32 t, std::int64_t count) {
        if (state_key(fast) == state_key(plain) && notes_of(fast) == notes_of(plain) && sums_of(fast) == sums_of(plain))
            return;
        std::fprintf(stderr, "%s stretches differ from the term loop: term %08x, count %lld\n  stretches:%s\n  term loop:%s\n",
                     F::policy.facts().name, bits_of(t), static_cast<long long>(count), text_of(fast).c_str(),
                     text_of(plain).c_str());
        std::abort();
    }

    format_methods<F> fast_, plain_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    input_bytes in{data, size};
    const std::uint32_t mode = in.byte();
    const std::uint32_t ws = in.word(), wc = in.word();
    kahan_run_accumulator fast;
    if ((mode & 1) != 0) {
        fast.s = from_bits<binary32>(ws);
        fast.c = from_bits<binary32>(wc);
    } else {
        // s in [2^-60, 2^60), c 1 to 64 binades below it.
        const int es = static_cast<int>(ws >> 23 & 127) - 60;
        fast.s = value_with_exponent(ws, es);
        fast.c = value_with_exponent(wc, es - 1 - static_cast<int>(wc >> 23 & 63));
    }
    kahan_run_accumulator plain = fast;
    plain.how = evaluation::term_by_term;
    sum_k3_run_accumulator fast_k3;
    fast_k3.s1 = fast.s;
    fast_k3.u = fast.c;
    fast_k3.r = fast.c * 0x1p-24f;
    sum_k3_run_accumulator plain_k3 = fast_k3;
    plain_k3.how = evaluation::term_by_term;
    const bool alternating_k3 = (mode & 2) != 0;
    const std::array<binary32, 3> state{fast.s, fast.c, fast_k3.r};
    format_stretches<binary16_arithmetic> binary16_methods(state);
    format_stretches<bfloat16_arithmetic> bfloat16_methods(state);
    term_runs runs;
    std::int32_t index = 1 + static_cast<std::int32_t>(ws & 0xffff);
    // In mode 4, Kahan's harmonic runs go in batches of up to eight, as
    // add_runs takes them (one walk over the batch), compared after each.
    const bool kahan_batches = (mode & 4) != 0;
    term_runs kahan_batch;
    three batch_from = kahan_state(fast);
    const auto flush_kahan_batch = [&] {
        if (kahan_batch.size == 0) return;
        fast.add_runs(kahan_batch, false);
        plain.add_runs(kahan_batch, false);
        if (!same(kahan_state(fast), kahan_state(plain)))
            report("Kahan's sum, batch of runs", batch_from, kahan_batch.magnitude[0], kahan_batch.size,
                   kahan_state(fast), kahan_state(plain));
        kahan_batch = term_runs{};
    };
    while (!in.empty() && index < (std::int32_t{1} << 30)) {
        const std::uint32_t kind = in.byte(), wx = in.word();
        const std::int64_t count = static_cast<std::int64_t>(in.byte() << 8 | in.byte()) & 0xfff;
        binary32 x;
        if ((kind & 1) != 0) {
            x = from_bits<binary32>(wx);
        } else {
            // From 2^-40 of s's spacing to 2^7 of it.
            const int e = std::isfinite(fast.s) && fast.s != 0 ? std::ilogb(fast.s) : 0;
            x = value_with_exponent(wx, e - 63 + static_cast<int>(wx >> 23 & 63), (kind & 2) != 0 ? 20 : 0);
        }
        const three kahan_from = kahan_state(fast), k3_from = sum_k3_state(fast_k3);
        const bool alternating = (kind & 4) != 0;
        if (kahan_batches && !alternating) {
            if (kahan_batch.size == 0) batch_from = kahan_from;
            one_more_run(kahan_batch, x, index, static_cast<std::int32_t>(count));
            if (kahan_batch.size == 8) flush_kahan_batch();
        } else if (alternating) {
            flush_kahan_batch();
            fast.add_alternating_run(x, count);
            plain.add_alternating_run(x, count);
        } else {
            fast.add_run(x, count);
            plain.add_run(x, count);
        }
        if (!kahan_batches && !same(kahan_state(fast), kahan_state(plain)))
            report(alternating ? "Kahan's sum, alternating run" : "Kahan's sum, run", kahan_from, x, count,
                   kahan_state(fast), kahan_state(plain));
        binary16_methods.take(std::fabs(x), index + 1, count, alternating);
        bfloat16_methods.take(std::fabs(x), index + 1, count, alternating);
        if (count == 0) continue;
        one_run(runs, std::fabs(x), index, static_cast<std::int32_t>(count));
        index += static_cast<std::int32_t>(count);
        fast_k3.add_runs(runs, alternating_k3);
        plain_k3.add_runs(runs, alternating_k3);
        if (!same(sum_k3_state(fast_k3), sum_k3_state(plain_k3)))
            report("SumK", k3_from, x, count, sum_k3_state(fast_k3), sum_k3_state(plain_k3));
    }
    flush_kahan_batch();
    return 0;
}
