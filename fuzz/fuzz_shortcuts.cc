// Every shortcut of compare/shortcuts/ driven from arbitrary bytes and held
// against the plain steps it stands for, bit for bit, after every call: the
// runs forms of Kahan's sum and SumK, the walk of a value, the binary64
// frames (a sum adding one value many times, runs of the series' terms),
// the binary32 list's shared chain, the binary32 series' binary64 sums,
// every streamed method by its stretches of equal terms, the 16-bit
// formats' pairwise trees by their subtrees inside runs, the wider sum
// of binary64 terms (binary128 by integer steps,
// compare/methods/binary128_running_sum.h), and the binary64 series'
// shortcuts: the binade frame's walk of the ordinary, compensated and SumK
// sums over a run, Kahan's sum over chunks from predicted states, and the
// pairwise trees from pieces summed apart.
// Any difference is a finding: the target prints the form, the state the
// call started from and both results, and aborts.
//
// The first three bytes name one entry of the table below (form, format,
// regime: the kind of terms it is fed); bytes that name none are ignored, so
// that an input means the same when the table grows. The rest, read by the
// entry: the starting state (raw bits: zeros, subnormals, infinities, NaNs;
// or values near the frames' edges, a correction some binades below its
// sum) and runs of terms, each a term (raw, or scaled from the spacing of
// the state's leading value, at times with few significand bits, for steps
// halfway in a frame) and a count of up to 4095.
//
// A form in another format is one line of the table: the drivers are
// templates on the format arithmetic F (compare/methods/format_arithmetic.h),
// and a form is found for F through the small maps below (kahan_runs_in,
// sum_k3_runs_in, value_walk_in).
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <tuple>
#include <utility>
#include <vector>

#include "base/binary_parts.h"
#include "compare/methods/accumulators.h"
#include "compare/methods/fused_accumulators.h"
#include "compare/methods/binary128_running_sum.h"
#include "compare/rows/format_methods.h"
#include "compare/methods/pairwise_sum.h"
#include "compare/shortcuts/binade_frame.h"
#include "compare/shortcuts/binary64_runs.h"
#include "compare/shortcuts/binary64_series_terms.h"
#include "compare/shortcuts/kahan_chunks.h"
#include "compare/shortcuts/pairwise_segments.h"
#include "compare/shortcuts/kahan_runs.h"
#include "compare/shortcuts/list_chain_sums.h"
#include "compare/shortcuts/series_binary64_sums.h"
#include "compare/shortcuts/series_pairwise_runs.h"
#include "compare/shortcuts/sum_k3_runs.h"
#include "compare/shortcuts/frame_walk.h"
#include "compare/shortcuts/stretch_runs.h"
#include "engine/series/series_runs.h"
#include "fuzz/input_bytes.h"
#include "tests/compare/shortcuts/run_states.h"

namespace {

// ---- The runs forms of each format ----------------------------------------

// The form of Kahan's sum that takes runs, in F: add_run,
// add_alternating_run and add_runs, and the switch `how`.
template <class F>
struct kahan_runs_in;
template <>
struct kahan_runs_in<binary32_arithmetic> {
    using type = kahan_run_accumulator;
};

// SumK's form that takes batches of runs, in F: add_runs and `how`.
template <class F>
struct sum_k3_runs_in;
template <>
struct sum_k3_runs_in<binary32_arithmetic> {
    using type = sum_k3_run_accumulator;
};

// The walk of a value in F (take, take_runs, settle) and its bounds.
template <class F>
struct value_walk_in {
    using type = binary_frame_walk<F>;
    using bounds = basic_walk_bounds<typename F::value>;
};

// ---- Findings -------------------------------------------------------------

// Up to four values of a state, printed by their encodings, the same when
// their encodings are, or both are NaNs: which operand's NaN an addition
// passes on is the compiler's choice (it may swap the operands), and every
// NaN is the same to the programs ("nan").
template <class V>
struct state_of {
    V v[4] = {};
    int size = 0;
    long long counts[2] = {};  // indices or counts that belong to the state

    friend bool operator==(const state_of& a, const state_of& b) {
        if (a.size != b.size || a.counts[0] != b.counts[0] || a.counts[1] != b.counts[1]) return false;
        for (int k = 0; k < a.size; ++k)
            if (bits_of(a.v[k]) != bits_of(b.v[k]) && !(std::isnan(a.v[k]) && std::isnan(b.v[k]))) return false;
        return true;
    }
};

template <class V>
void print_state(const char* label, const state_of<V>& s) {
    std::fprintf(stderr, "  %-12s", label);
    for (int k = 0; k < s.size; ++k) {
        std::fprintf(stderr, " %0*llx (%a)", static_cast<int>(2 * sizeof(V)),
                     static_cast<unsigned long long>(bits_of(s.v[k])), static_cast<double>(s.v[k]));
    }
    std::fprintf(stderr, "  [%lld %lld]\n", s.counts[0], s.counts[1]);
}

// The entry that is being driven, for the report.
const char* driven = "";

template <class V, class T>
[[noreturn]] void report(const char* what, const state_of<V>& from, T term, long long count, const state_of<V>& got,
                         const state_of<V>& want) {
    std::fprintf(stderr, "%s: %s differs from the plain steps\n  term %a, count %lld\n", driven, what,
                 static_cast<double>(term), count);
    print_state("from", from);
    print_state("shortcuts", got);
    print_state("plain", want);
    std::abort();
}

template <class V, class T>
void hold(const char* what, const state_of<V>& from, T term, long long count, const state_of<V>& got,
          const state_of<V>& want) {
    if (!(got == want)) report(what, from, term, count, got, want);
}

// Two exact sums the same: both infinite or NaN, or both the same number.
bool same_exact(const binary64_exact_accumulator& x, const binary64_exact_accumulator& y) {
    return x.finite() == y.finite() && (!x.finite() || x.value() == y.value());
}

// ---- Reading states and terms ---------------------------------------------

// A leading value and one some binades below it: raw encodings when `raw`,
// else the leading one normal in [2^-60, 2^68) (cut to F's range), the
// other 1 to 64 binades below it.
template <class F>
void read_pair(input_bytes& in, bool raw, typename F::value& lead, typename F::value& below) {
    const std::uint64_t wl = in.encoding<F>(), wb = in.encoding<F>();
    if (raw) {
        lead = value_of_encoding<F>(wl);
        below = value_of_encoding<F>(wb);
        return;
    }
    constexpr int fraction_bits = F::policy.facts().fraction_bits();
    const int e = exponent_from<F>(wl, -60, 128);
    lead = value_with_exponent_in<F>(wl, e);
    below = value_with_exponent_in<F>(wb, e - 1 - static_cast<int>(wb >> fraction_bits & 63));
}

// A run of the input: a term, a count and the kind byte (bit 0: a raw
// term; the other bits are the entry's).
template <class V>
struct input_run {
    V x;
    std::int64_t count;
    std::uint32_t kind;
};

// The term from 2^-40 of the spacing of `pivot` to 2^(p-1) of it (raw when
// kind's bit 0 is set), with all but 3 of its fraction bits cleared when
// bit 1 is: steps halfway, or nearly, in a frame.
template <class F>
input_run<typename F::value> read_run(input_bytes& in, typename F::value pivot) {
    using V = typename F::value;
    constexpr format_traits t = F::policy.facts();
    input_run<V> r;
    r.kind = in.byte();
    const std::uint64_t w = in.encoding<F>();
    r.count = static_cast<std::int64_t>(in.byte() << 8 | in.byte()) & 0xfff;
    if ((r.kind & 1) != 0) {
        r.x = value_of_encoding<F>(w);
    } else {
        const int e = std::isfinite(pivot) && pivot != 0 ? std::ilogb(pivot) : 0;
        const int span = t.precision + 40;
        const int k = static_cast<int>((w >> t.fraction_bits()) % static_cast<std::uint64_t>(span));
        r.x = value_with_exponent_in<F>(w, e - span + 1 + k, (r.kind & 2) != 0 ? t.fraction_bits() - 3 : 0);
    }
    return r;
}

// The run added to the end of a batch (which must have room for it).
void one_more_run(term_runs& runs, binary32 magnitude, std::int32_t first, std::int64_t count) {
    runs.magnitude[runs.size] = magnitude;
    runs.first[runs.size] = first;
    runs.count[runs.size] = static_cast<std::int32_t>(count);
    ++runs.size;
}

// The largest index the inputs' runs reach: the sums of indices stay far
// inside 32 bits.
constexpr std::int32_t last_input_index = std::int32_t{1} << 30;

// The terms of a batch in order, to fn(term, index): run k's count[k]
// terms of its magnitude, for the alternating series with the sign of
// their index (+ odd, - even).
template <class V, class Fn>
void for_each_term(const term_runs& runs, bool alternating, Fn&& fn) {
    for (int k = 0; k < runs.size; ++k) {
        const std::int32_t end = runs.first[k] + runs.count[k];
        for (std::int32_t i = runs.first[k]; i < end; ++i) {
            const V x = static_cast<V>(runs.magnitude[k]);
            fn(alternating && (i & 1) == 0 ? -x : x, i);
        }
    }
}

// The regimes: the terms an entry is fed.
enum class regime {
    runs,                // single runs, each of equal terms or (kind bit 2) of alternating signs
    batches,             // batches of up to eight runs of equal positive terms (alternating runs between them)
    alternating_batches, // batches of runs whose signs alternate by index
    list,                // a list of terms (runs of up to eight equal ones)
    harmonic_series,     // the harmonic series' own terms, read at points the bytes choose
    alternating_series,  // the alternating series' own terms, the same way
};

// ---- Kahan's sum by runs ---------------------------------------------------

template <class F, regime R>
void drive_kahan_runs(input_bytes& in) {
    using V = typename F::value;
    using form = typename kahan_runs_in<F>::type;
    form fast, plain;
    basic_kahan_accumulator<F> loop;
    read_pair<F>(in, (in.byte() & 1) != 0, loop.s, loop.c);
    fast.s = plain.s = loop.s;
    fast.c = plain.c = loop.c;
    plain.how = evaluation::term_by_term;
    const auto state = [](const auto& k) { return state_of<V>{{k.s, k.c}, 2}; };
    const auto hold_all = [&](const char* what, const state_of<V>& from, V x, long long count) {
        hold(what, from, x, count, state(fast), state(loop));
        hold(what, from, x, count, state(plain), state(loop));
    };
    term_runs batch;
    state_of<V> batch_from;
    const bool alternating_batches = R == regime::alternating_batches;
    const auto flush = [&] {
        if (batch.size == 0) return;
        fast.add_runs(batch, alternating_batches);
        plain.add_runs(batch, alternating_batches);
        for_each_term<V>(batch, alternating_batches, [&](V x, std::int64_t) { loop.add(x, 0); });
        hold_all("a batch of runs", batch_from, batch.magnitude[0], batch.size);
        batch.size = 0;
    };
    std::int32_t index = 1;
    while (!in.empty() && index < last_input_index) {
        const input_run<V> r = read_run<F>(in, loop.s);
        const bool alternating = (r.kind & 4) != 0;
        if (R != regime::runs && (alternating_batches || !alternating)) {
            if (r.count == 0) continue;
            if (batch.size == 0) batch_from = state(loop);
            one_more_run(batch, r.x, index, r.count);
            index += static_cast<std::int32_t>(r.count);
            if (batch.size == 8) flush();
            continue;
        }
        flush();
        const state_of<V> before = state(loop);
        if (alternating) {
            fast.add_alternating_run(r.x, r.count);
            plain.add_alternating_run(r.x, r.count);
            for (std::int64_t j = 0; j < r.count; ++j) loop.add((j & 1) == 0 ? r.x : -r.x, 0);
        } else {
            fast.add_run(r.x, r.count);
            plain.add_run(r.x, r.count);
            for (std::int64_t j = 0; j < r.count; ++j) loop.add(r.x, 0);
        }
        hold_all(alternating ? "an alternating run" : "a run", before, r.x, r.count);
    }
    flush();
}

// ---- SumK by batches of runs -----------------------------------------------

// Each run of the input a batch of its own, or (kind bit 3) joined by the
// next, up to eight a batch; magnitudes |x|, indices from 1 to 65536 on.
template <class F, regime R>
void drive_sum_k3_runs(input_bytes& in) {
    using V = typename F::value;
    using form = typename sum_k3_runs_in<F>::type;
    constexpr bool alternating = R == regime::alternating_batches;
    form fast, plain;
    basic_sum_k3_accumulator<F> loop;
    const bool raw = (in.byte() & 1) != 0;
    const std::uint64_t position = in.bytes(2);
    read_pair<F>(in, raw, loop.s1, loop.u);
    loop.r = F::round(loop.u * static_cast<V>(0x1p-24));
    fast.s1 = plain.s1 = loop.s1;
    fast.u = plain.u = loop.u;
    fast.r = plain.r = loop.r;
    plain.how = evaluation::term_by_term;
    const auto state = [](const auto& k) { return state_of<V>{{k.s1, k.u, k.r}, 3}; };
    term_runs batch;
    state_of<V> from;
    std::int32_t index = 1 + static_cast<std::int32_t>(position);
    const auto flush = [&] {
        if (batch.size == 0) return;
        fast.add_runs(batch, alternating);
        plain.add_runs(batch, alternating);
        for_each_term<V>(batch, alternating, [&](V x, std::int64_t i) { loop.add(x, i); });
        hold("SumK's batch of runs", from, batch.magnitude[0], batch.size, state(fast), state(loop));
        hold("SumK's batch of runs", from, batch.magnitude[0], batch.size, state(plain), state(loop));
        batch.size = 0;
    };
    while (!in.empty() && index < last_input_index) {
        const input_run<V> r = read_run<F>(in, loop.s1);
        if (r.count == 0) continue;
        if (batch.size == 0) from = state(loop);
        one_more_run(batch, std::fabs(r.x), index, r.count);
        index += static_cast<std::int32_t>(r.count);
        if ((r.kind & 8) == 0 || batch.size == 8) flush();
    }
    flush();
}

// ---- The walk of a value ---------------------------------------------------

// The walk's plain steps: v' = v - x while each landing lies inside the
// bounds; the steps taken.
template <class F, class Bounds>
std::int64_t walk_steps(typename F::value& v, const Bounds& b, typename F::value x, std::int64_t count) {
    std::int64_t taken = 0;
    for (; taken < count; ++taken) {
        const typename F::value next = sub<F>(v, x);
        if (!(next < b.above && next > -b.below)) break;
        v = next;
    }
    return taken;
}

// One bound from a byte: none (+infinity), a power of two from 2^-2 to
// 2^5 times v's binade, or the magnitude of a raw encoding (no NaN).
template <class F>
typename F::value bound_from(std::uint32_t code, std::uint64_t raw, typename F::value v) {
    using V = typename F::value;
    switch (code & 3) {
        case 0: return std::numeric_limits<V>::infinity();
        case 3: {
            const V b = std::fabs(value_of_encoding<F>(raw));
            return std::isnan(b) ? std::numeric_limits<V>::infinity() : b;
        }
        default: {
            const int e = std::isfinite(v) && v != 0 ? std::ilogb(v) : 0;
            return F::round(std::ldexp(static_cast<V>(1), e - 2 + static_cast<int>(code >> 2 & 7)));
        }
    }
}

// The walk (binary_frame_walk: take, a run at a time; or take_runs over batches of
// up to eight runs, a run joined by the next when the kind's bit 3 is set)
// from v, inside bounds that stay for the whole input. The steps taken are
// compared after every call; v is settled and compared after a call when
// the kind's bit 4 is set, and at the end (the frame carried from call to
// call meanwhile); "from" is v where it was last compared.
template <class F, regime R>
void drive_value_walk(input_bytes& in) {
    using V = typename F::value;
    V v, ignored;
    read_pair<F>(in, (in.byte() & 1) != 0, v, ignored);
    const std::uint32_t code_above = in.byte(), code_below = in.byte();
    const std::uint64_t raw_above = in.encoding<F>(), raw_below = in.encoding<F>();
    typename value_walk_in<F>::bounds b;
    b.above = bound_from<F>(code_above, raw_above, v);
    b.below = bound_from<F>(code_below, raw_below, v);
    V walked = v, plain = v;
    typename value_walk_in<F>::type walk(walked);
    state_of<V> from{{plain}, 1};
    const auto compare = [&](const char* what, V x, long long count) {
        walk.settle();
        hold(what, from, x, count, state_of<V>{{walked}, 1}, state_of<V>{{plain}, 1});
        from = state_of<V>{{plain}, 1};
    };
    term_runs batch;
    // take_runs from the start of the batch; the plain steps stop where a
    // magnitude is not normal and > 0, or where a landing would leave the
    // bounds.
    const auto take_batch = [&](bool settle) {
        if (batch.size == 0) return;
        run_position want;
        for (; want.run < batch.size; ++want.run) {
            const V m = batch.magnitude[want.run];
            if (!(std::isnormal(m) && m > 0)) break;
            want.taken = walk_steps<F>(plain, b, m, batch.count[want.run]);
            if (want.taken < batch.count[want.run]) break;
            want.taken = 0;
        }
        run_position at;
        const bool all = walk.take_runs(b, batch, at);
        if (all != (want.run == batch.size) || at.run != want.run || at.taken != want.taken) {
            walk.settle();
            report("where a batch stops", from, batch.magnitude[0], batch.size,
                   state_of<V>{{walked}, 1, {at.run, static_cast<long long>(at.taken)}},
                   state_of<V>{{plain}, 1, {want.run, static_cast<long long>(want.taken)}});
        }
        if (settle) compare("a batch of runs", batch.magnitude[0], batch.size);
        batch.size = 0;
    };
    std::int32_t index = 1;
    while (!in.empty() && index < last_input_index) {
        const input_run<V> r = read_run<F>(in, plain);
        const V x = std::fabs(r.x);
        const bool settle = (r.kind & 16) != 0;
        if (R == regime::runs) {
            if (!(std::isnormal(x) && x > 0)) continue;  // take's domain
            const std::int64_t got = walk.take(b, x, r.count), want = walk_steps<F>(plain, b, x, r.count);
            if (got != want) {
                walk.settle();
                report("the steps taken by a run", from, x, r.count, state_of<V>{{walked}, 1, {got}},
                       state_of<V>{{plain}, 1, {want}});
            }
            if (settle) compare("a run", x, r.count);
            continue;
        }
        if (r.count == 0) continue;
        one_more_run(batch, x, index, r.count);
        index += static_cast<std::int32_t>(r.count);
        if ((r.kind & 8) == 0 || batch.size == 8) take_batch(settle);
    }
    take_batch(true);
    compare("the walk at its end", 0.0f, 0);
}

// ---- The binary64 frames ---------------------------------------------------

// add_repeatedly (a run at a time: a >= 0 finite, v >= 0) or add_runs over
// batches of up to eight runs (magnitudes sorted so that they never
// increase, as the series' runs do), against one binary64 addition a term,
// for as long as the sum stays finite.
template <regime R>
void drive_binary64_runs(input_bytes& in) {
    double a, ignored;
    read_pair<binary64_arithmetic>(in, (in.byte() & 1) != 0, a, ignored);
    if (R == regime::runs) a = std::fabs(a);
    if (!std::isfinite(a)) return;
    double plain = a;
    const auto state = [](double x) { return state_of<double>{{x}, 1}; };
    term_runs batch;
    const auto take_batch = [&] {
        if (batch.size == 0) return;
        const double from = a;
        std::sort(batch.magnitude, batch.magnitude + batch.size, std::greater<binary32>());
        const bool alternating = R == regime::alternating_batches;
        a = add_runs(a, batch, alternating);
        const double stepped = add_runs(plain, batch, alternating, evaluation::term_by_term);
        for_each_term<double>(batch, alternating, [&](double x, std::int64_t) { plain = plain + x; });
        hold("add_runs", state(from), batch.magnitude[0], batch.size, state(a), state(plain));
        hold("add_runs' plain path", state(from), batch.magnitude[0], batch.size, state(stepped), state(plain));
        batch.size = 0;
    };
    std::int32_t index = 1;
    while (!in.empty() && std::isfinite(a) && index < last_input_index) {
        const input_run<double> r = read_run<binary64_arithmetic>(in, a);
        const double from = a;
        if (R == regime::runs) {
            const double v = std::fabs(r.x);
            if (!(v >= 0)) continue;  // (a NaN)
            a = add_repeatedly(a, v, r.count);
            const double stepped = add_repeatedly(plain, v, r.count, evaluation::term_by_term);
            for (std::int64_t j = 0; j < r.count; ++j) plain = plain + v;
            hold("add_repeatedly", state(from), v, r.count, state(a), state(plain));
            hold("add_repeatedly's plain path", state(from), v, r.count, state(stepped), state(plain));
            continue;
        }
        const binary32 magnitude = std::fabs(static_cast<binary32>(r.x));
        if (r.count == 0 || std::isnan(magnitude)) continue;  // (no NaN among the magnitudes sorted)
        one_more_run(batch, magnitude, index, r.count);
        index += static_cast<std::int32_t>(r.count);
        if ((r.kind & 8) == 0 || batch.size == 8) take_batch();
    }
    if (std::isfinite(a)) take_batch();
}

// ---- The binary32 list's shared chain --------------------------------------

// list_chain_sums_of over a list of up to 2048 terms against each method's
// own accumulator, as the list is summed method by method. The terms are
// values as the lists are read (a NaN is the quiet NaN with its sign: the
// readers make every NaN so).
void drive_list_chain(input_bytes& in) {
    using F = binary32_arithmetic;
    std::vector<binary32> terms;
    binary32 s = 0;
    while (!in.empty() && terms.size() < 2048) {
        const input_run<binary32> r = read_run<F>(in, s);
        const binary32 x = std::isnan(r.x) ? std::copysign(std::numeric_limits<binary32>::quiet_NaN(), r.x) : r.x;
        for (std::int64_t j = 0; j <= (r.count & 7); ++j) {
            terms.push_back(x);
            s += x;
        }
    }
    if (terms.empty()) return;
    const auto n = static_cast<std::int64_t>(terms.size());
    const list_chain_sums chain = list_chain_sums_of(terms.data(), n);
    // Each method on its own, one term at a time.
    fused_accumulators<compensated_accumulator, ordinary_tracker, neumaier_accumulator, binary64_accumulator,
                       magnitude_accumulator>
        own;
    own.take(terms.data(), 1, n);
    const auto& compensated = own.get<compensated_accumulator>();
    const auto& ordinary = own.get<ordinary_tracker>();
    const auto& neumaier = own.get<neumaier_accumulator>();
    const auto& wide = own.get<binary64_accumulator>();
    const auto& magnitudes = own.get<magnitude_accumulator>();
    using V = binary32;
    const state_of<V> none{{terms[0]}, 1, {n}};
    // (Which NaN a step leaves in c is the compiler's choice, and the chain
    // and the method alone, compiled apart, may choose differently; a NaN
    // that becomes a NaN is no change, engine/compensated_step.h, so c's last
    // change is the same on both.)
    hold("the chain's sum and correction", none, terms[0], n, state_of<V>{{chain.s, chain.c}, 2, {chain.c_changed}},
         state_of<V>{{compensated.s, compensated.c}, 2, {compensated.c_changed}});
    hold("Neumaier's correction", none, terms[0], n, state_of<V>{{chain.neumaier_c}, 1},
         state_of<V>{{neumaier.c}, 1});
    hold("the ordinary sum's record", none, terms[0], n, state_of<V>{{chain.s}, 1, {chain.changed, chain.absorbed}},
         state_of<V>{{ordinary.s}, 1, {ordinary.changed, ordinary.absorbed}});
    hold("the binary64 sum", state_of<double>{{static_cast<double>(terms[0])}, 1, {n}}, terms[0], n, state_of<double>{{chain.wide}, 1}, state_of<double>{{wide.d.value()}, 1});
    const bool same_partials = chain.partials_finite == ordinary.partials.finite() &&
                               (!chain.partials_finite || chain.partials == ordinary.partials.value());
    // (The sum of the magnitudes is no number with an infinity or a NaN among the terms.)
    if (!same_partials || (magnitudes.sum.finite() && !(chain.magnitudes == magnitudes.sum.value())))
        report("the exact sums of the partial sums or magnitudes", none, terms[0], n, none, none);
    // The chain read off at prefixes as it passes them (--prefixes), each
    // against the chain over that prefix alone; the cuts from the count, so
    // that no byte is taken and every input keeps its meaning.
    std::vector<std::int64_t> ends;
    for (const std::int64_t e : {n / 7, n / 3, n / 3 + 1, n - 1, n})
        if (e >= 1 && (ends.empty() || e > ends.back())) ends.push_back(e);
    const std::vector<list_chain_sums> at = list_chain_sums_at(terms.data(), ends);
    for (std::size_t j = 0; j < ends.size(); ++j) {
        const list_chain_sums alone = list_chain_sums_of(terms.data(), ends[j]);
        const auto whole = [](const list_chain_sums& r) {
            return state_of<V>{{r.s, r.c, r.neumaier_c, static_cast<V>(r.wide)}, 4, {r.changed, r.absorbed}};
        };
        const auto marks = [](const list_chain_sums& r) { return state_of<V>{{}, 0, {r.c_changed, 0}}; };
        hold("the chain read off at a prefix", none, terms[0], ends[j], whole(at[j]), whole(alone));
        hold("the chain's last change of c at a prefix", none, terms[0], ends[j], marks(at[j]), marks(alone));
        if (at[j].partials_finite != alone.partials_finite || !(at[j].partials == alone.partials) ||
            !(at[j].magnitudes == alone.magnitudes) ||
            (bits_of(at[j].wide) != bits_of(alone.wide) && !(std::isnan(at[j].wide) && std::isnan(alone.wide))))
            report("the chain's exact sums or binary64 sum at a prefix", none, terms[0], ends[j], none, none);
    }
}

// ---- The binary32 series' binary64 sums ------------------------------------

// The sums advanced term by term and by their shortcuts to where the
// harmonic series' ordinary sum stops moving (2^21), to where runs begin,
// and to where the alternating series' stops (2^25): the costly prefixes
// taken once a process, when an input first asks for them.
constexpr std::int64_t checkpoints[] = {0, (1 << 21) - 4096, runs_begin - 4096, (1 << 25) - 4096};

struct series_pair {
    series_binary64_sums fast, plain;
};

// A row's sums and counts; the exact sum of the ordinary sum's partial sums
// apart.
state_of<double> row_state(const series_binary64_row& row) {
    return state_of<double>{
        {row.wide.d.value(), static_cast<double>(row.ordinary.s)}, 2, {row.ordinary.absorbed, row.ordinary.changed}};
}

void hold_rows(std::int64_t at, const series_binary64_row& fast, const series_binary64_row& plain) {
    const char* what = "the series' binary64 sum and ordinary sum (absorbed, changed) at the count";
    hold(what, state_of<double>{}, 0.0, at, row_state(fast), row_state(plain));
    const binary64_exact_accumulator &f = fast.ordinary.partials, &p = plain.ordinary.partials;
    if (f.finite() != p.finite() || (p.finite() && !(f.value() == p.value())))
        report("the exact sum of the ordinary sum's partial sums at the count", state_of<double>{}, 0.0, at,
               row_state(fast), row_state(plain));
}

const series_pair& series_at(bool alternating, int checkpoint) {
    static series_pair* cache[2][std::size(checkpoints)] = {};
    series_pair*& p = cache[alternating][checkpoint];
    if (p == nullptr) {
        p = new series_pair{series_binary64_sums(alternating), series_binary64_sums(alternating, evaluation::term_by_term)};
        const std::int64_t at = checkpoints[checkpoint];
        if (at > 0) hold_rows(at, p->fast.advance_to(at), p->plain.advance_to(at));
    }
    return *p;
}

// From a checkpoint, up to 16 reads, each 1 to 2^16 terms on (some bytes
// scale them up 16 times), at most 2^18 terms in all.
template <regime R>
void drive_series_binary64(input_bytes& in) {
    const int checkpoint = static_cast<int>(in.byte() % std::size(checkpoints));
    series_pair sums = series_at(R == regime::alternating_series, checkpoint);
    std::int64_t at = checkpoints[checkpoint];
    const std::int64_t end = at + (std::int64_t{1} << 18);
    for (int reads = 0; reads < 16 && !in.empty() && at < end; ++reads) {
        const std::uint32_t code = in.byte();
        std::int64_t step = 1 + static_cast<std::int64_t>(in.bytes(2));
        if ((code & 1) != 0) step *= 16;
        at = std::min(end, at + step);
        hold_rows(at, sums.fast.advance_to(at), sums.plain.advance_to(at));
    }
}

// ---- The pairwise trees of a series by their subtrees inside runs --------

// Up to four sums of the series' first n terms (n below 2^17, past where
// binary16's terms become 0; a byte shifting it down toward the short sums) from one object, its subtrees
// found once and kept from one sum to the next, against the tree summed
// from its terms.
template <class F, regime R>
void drive_series_pairwise(input_bytes& in) {
    using V = typename F::value;
    constexpr bool alternating = R == regime::alternating_series;
    series_pairwise_runs<F> fast(alternating, evaluation::shortcuts);
    for (int reads = 0; reads < 4 && !in.empty(); ++reads) {
        const std::uint32_t shift = in.byte() & 15;
        const auto n = static_cast<std::int64_t>(in.bytes(3) & 0x1ffff) >> shift;
        series_pairwise_runs<F> plain(alternating, evaluation::term_by_term);
        hold("the pairwise sum of the first terms", state_of<V>{}, 0.0f, n, state_of<V>{{fast.sum_of_first(n)}, 1},
             state_of<V>{{plain.sum_of_first(n)}, 1});
    }
}

// ---- The binade frame of the binary64 sums ---------------------------------

// The plain steps' and the frame's sums compared: the ordinary sum with its
// record and the exact sum of its partial sums, the compensated sum with
// the terms that last changed s and c, SumK's three sums.
void hold_frame_sums(const state_of<double>& from, double term, long long count, const frame_sums& got,
                     const frame_sums& want) {
    const auto ordinary = [](const frame_sums& s) {
        return state_of<double>{{s.ordinary.s}, 1, {s.ordinary.changed, s.ordinary.absorbed}};
    };
    const auto compensated = [](const frame_sums& s) {
        return state_of<double>{{s.compensated.s, s.compensated.c}, 2, {s.compensated.s_changed, s.compensated.c_changed}};
    };
    const auto sum_k3 = [](const frame_sums& s) { return state_of<double>{{s.sum_k3.s1, s.sum_k3.u, s.sum_k3.r}, 3}; };
    hold("the ordinary sum (changed, absorbed)", from, term, count, ordinary(got), ordinary(want));
    hold("the compensated sum (s and c changed)", from, term, count, compensated(got), compensated(want));
    hold("SumK's sums", from, term, count, sum_k3(got), sum_k3(want));
    if (!same_exact(got.ordinary.partials, want.ordinary.partials))
        report("the exact sum of the ordinary sum's partial sums", from, term, count, ordinary(got), ordinary(want));
}

// A term of the frame's run w = 2^q, g = 2^unit, from a kind byte: k w + R g
// with k below 2^8 (or, bit 3, below 2^34: the frame's edges) and |R| below
// w / 2g (kind 0); a tie, (k + 1/2) w (kind 1); R the largest short of a tie,
// either sign (kind 2); a raw encoding (kind 3, most of which do not split).
// Bit 2 negates it.
double frame_term(input_bytes& in, std::uint32_t kind, int q, int unit) {
    const std::uint64_t w = in.bytes(8);
    const int gap = q - unit;
    const std::uint64_t half = gap == 0 ? 0 : std::uint64_t{1} << (gap - 1);  // w / 2g
    const std::uint64_t k = (kind & 8) != 0 ? (w >> 24) & ((std::uint64_t{1} << 34) - 1) : (w >> 24) & 0xff;
    double r = 0;  // in units of g
    switch (kind & 3) {
        case 0: r = half == 0 ? 0.0 : static_cast<double>(w % half) * ((w >> 63) != 0 ? -1 : 1); break;
        case 1: r = static_cast<double>(half) + (gap == 0 ? 0.5 : 0.0); break;
        case 2: r = half == 0 ? 0.0 : static_cast<double>(half - 1) * ((w >> 63) != 0 ? -1 : 1); break;
        default: return from_bits<double>(w);
    }
    // k w and r g are exact (k below 2^34, |r| below 2^39); their sum is
    // rounded where it needs more than 53 bits: a term like any other.
    const double t = std::ldexp(static_cast<double>(k), q) + std::ldexp(r, unit);
    return (kind & 4) != 0 ? -t : t;
}

// The state the frame starts from: s = S w with S near either edge of the
// binade (or anywhere in it, or raw); c = C g with |C| up to 2^48 short of
// 2^53, the bound of the exact corrections (or small, or raw); the compensated sum
// off the ordinary sum's chain at times, and SumK out of step with it.
void read_frame_state(input_bytes& in, int q, int unit, frame_sums& sums) {
    const std::uint32_t code = in.byte();
    const std::uint64_t ws = in.bytes(8), wc = in.bytes(8);
    const auto whole = [](std::uint64_t m) { return static_cast<double>(static_cast<std::int64_t>(m)); };
    double s = 0;
    switch (code & 3) {
        case 0: s = std::ldexp(whole((std::uint64_t{1} << 52) + (ws & 0xffff)), q); break;
        case 1: s = std::ldexp(whole((std::uint64_t{1} << 53) - 1 - (ws & 0xffff)), q); break;
        case 2: s = std::ldexp(whole((std::uint64_t{1} << 52) | (ws & ((std::uint64_t{1} << 52) - 1))), q); break;
        default: s = from_bits<double>(ws);
    }
    const double sign = (wc >> 63) != 0 ? -1 : 1;
    double c = 0;
    switch (code >> 2 & 3) {
        case 0: c = 0; break;
        case 1: c = sign * std::ldexp(whole((std::uint64_t{1} << 53) - (wc & 0xffffffffffff)), unit); break;
        case 2: c = sign * std::ldexp(whole(wc & 0xffffff), unit); break;
        default: c = from_bits<double>(wc);
    }
    sums.ordinary.start(s);
    sums.ordinary.changed = 1 + static_cast<std::int64_t>(ws >> 48 & 0xff);
    sums.compensated.start(s);
    if ((code & 16) != 0) sums.compensated.s = std::nextafter(s, 0.0);  // off the ordinary sum's chain
    sums.compensated.c = c;
    sums.sum_k3.s1 = sums.compensated.s;
    sums.sum_k3.u = c;
    sums.sum_k3.r = 0;
    switch (code >> 5 & 3) {  // SumK out of step
        case 1: sums.sum_k3.r = std::ldexp(1.0, unit); break;
        case 2: sums.sum_k3.u = c + std::ldexp(1.0, unit); break;
        case 3: sums.sum_k3.s1 = std::nextafter(sums.compensated.s, INFINITY); break;
        default: break;
    }
}

// A run of up to 4096 terms (runs of up to 64 equal ones, each drawn by
// frame_term) split at w = 2^q (q from -80 to 0) and g = 2^unit (0 to 40
// binades below w), taken in pieces the bytes cut, and walked by the frame
// from the state the bytes choose (walk_run), against the plain steps over
// every term; the run's exact sums against the terms' own where it splits.
void drive_binade_frame(input_bytes& in) {
    const int q = -80 + static_cast<int>(in.byte() % 81);
    const int unit = q - static_cast<int>(in.byte() % (frame_run::widest_spacing_in_units + 1));
    frame_sums fast;
    read_frame_state(in, q, unit, fast);
    frame_sums plain = fast;
    const std::int64_t first = 2 + static_cast<std::int64_t>(in.bytes(2));
    std::vector<double> terms;
    std::vector<std::size_t> cuts;  // where a call of take ends
    while (!in.empty() && terms.size() < 4096) {
        const std::uint32_t kind = in.byte();
        const double t = frame_term(in, kind, q, unit);
        const std::size_t repeats = 1 + (kind >> 4 & 3) * 21;
        for (std::size_t j = 0; j < repeats && terms.size() < 4096; ++j) terms.push_back(t);
        if ((kind & 64) != 0) cuts.push_back(terms.size());
    }
    cuts.push_back(terms.size());
    frame_run run(q, unit);
    std::size_t taken = 0;
    for (const std::size_t cut : cuts) {
        run.take(terms.data() + taken, first + static_cast<std::int64_t>(taken), static_cast<std::int32_t>(cut - taken));
        taken = cut;
    }
    const auto n = static_cast<std::int64_t>(terms.size());
    const term_writer writer = [&](std::int64_t from, std::int32_t count, double* out) {
        std::copy_n(terms.data() + (from - first), count, out);
    };
    const state_of<double> from{{fast.ordinary.s, fast.compensated.c}, 2, {q, unit}};
    walk_run(run, first, n, writer, fast);
    for (std::int64_t j = 0; j < n; ++j) {
        const double t = terms[static_cast<std::size_t>(j)];
        plain.ordinary.add(t, first + j);
        plain.compensated.add(t, first + j);
        plain.sum_k3.add(t, first + j);
    }
    const double term = n > 0 ? terms[0] : 0.0;
    hold_frame_sums(from, term, n, fast, plain);
    if (!run.splits) return;
    unit_count exact = 0, magnitudes = 0;
    for (const double t : terms) {
        unit_count v = 0;
        if (!units_of(t, unit, v)) report("a term the run splits that is no whole number of units", from, t, n, from, from);
        exact += v;
        magnitudes += v < 0 ? -v : v;
    }
    if (run.exact_units() != exact || run.magnitude_units() != magnitudes)
        report("the run's exact sums in units", from, term, n, from, from);
}

// ---- Kahan's sum of the binary64 series over chunks ------------------------

// Up to 12 consecutive chunks of 1 to 8192 terms of the series from an index
// the bytes choose (below 2^30, where every term is a whole multiple of
// 2^-82), from a state the bytes choose (c below the spacing of s: the
// predicted form; far above it; zero; raw), with the exact sums before the chunks
// right or, for the chunks a mask picks, off by an amount: predictions right
// and wrong. Every chunk's end against Kahan's plain loop from the same
// state, on one or two threads.
template <regime R>
void drive_kahan_chunks(input_bytes& in) {
    constexpr bool alternating = R == regime::alternating_series;
    constexpr int unit = -82;
    const std::uint32_t code = in.byte();
    const std::uint64_t position = in.bytes(4);
    const std::int64_t first = (code & 1) != 0 ? (std::int64_t{1} << 20) + static_cast<std::int64_t>(position & 0xffffff)
                                               : 2 + static_cast<std::int64_t>(position % ((std::int64_t{1} << 30) - (1 << 17)));
    const std::uint64_t ws = in.bytes(8), wc = in.bytes(8);
    binary64_kahan start;
    start.s = (code & 6) == 6 ? from_bits<double>(ws)
                              : value_with_exponent_in<binary64_arithmetic>(ws & ~(std::uint64_t{1} << 63),
                                                                            alternating ? -1 : static_cast<int>(ws >> 56 & 3) + 1);
    const double sign = (wc >> 63) != 0 ? -1 : 1;
    switch (code >> 1 & 3) {
        // Below the spacing of s, of a granularity the bytes choose: as
        // coarse as the terms' own spacing, where every step is exact and
        // the predictions right; finer, where they go wrong.
        case 0: start.c = sign * std::ldexp(static_cast<double>(wc & 0xffffff), unit + static_cast<int>(wc >> 40 & 31)); break;
        case 1: start.c = sign * std::ldexp(static_cast<double>(wc & 0xffffffff), unit + 40); break;  // above it
        case 2: start.c = 0; break;
        default: start.c = from_bits<double>(wc);
    }
    const std::int64_t workers = 1 + (code >> 3 & 1);
    const auto base = static_cast<unit_count>(static_cast<std::int64_t>(in.bytes(8)) >> (in.byte() & 63));
    std::vector<term_chunk> chunks;
    std::vector<unit_count> exact_before;
    std::int64_t next = first;
    unit_count e = base;
    std::vector<double> block(binary64_block_terms);
    while (!in.empty() && chunks.size() < 12) {
        const std::uint32_t kind = in.byte();
        const std::int64_t count = 1 + static_cast<std::int64_t>(in.bytes(2) & 0x1fff);
        const std::int64_t off = static_cast<std::int16_t>(in.bytes(2));
        chunks.push_back({next, count});
        // A wrong prediction: the exact sum off by a few units, or by many.
        exact_before.push_back((kind & 1) == 0 ? e : e + static_cast<unit_count>(off) * ((kind & 2) != 0 ? (unit_count{1} << 40) : 1));
        for_binary64_series_blocks(next, count, alternating, [&](const double* t, std::int64_t, std::int32_t n) {
            for (std::int32_t m = 0; m < n; ++m) {
                unit_count v = 0;
                units_of(t[m], unit, v);  // whole: i < 2^30
                e += v;
            }
        });
        next += count;
    }
    if (chunks.empty()) return;
    const std::vector<binary64_kahan> ends = kahan_over_chunks(chunks, exact_before, unit, start, alternating, workers);
    binary64_kahan plain = start;
    for (std::size_t j = 0; j < chunks.size(); ++j) {
        const binary64_kahan before = plain;
        for_binary64_series_blocks(chunks[j].first, chunks[j].count, alternating, [&](const double* t, std::int64_t, std::int32_t n) {
            for (std::int32_t m = 0; m < n; ++m) plain.add(t[m], 0);
        });
        hold("Kahan's sum at a chunk's end", state_of<double>{{before.s, before.c}, 2, {chunks[j].first, static_cast<long long>(j)}},
             0.0, chunks[j].count, state_of<double>{{ends[j].s, ends[j].c}, 2}, state_of<double>{{plain.s, plain.c}, 2});
    }
}

// ---- The binary64 series' pairwise trees from their pieces -----------------

// Up to four counts below 2^16 (a byte shifting each down toward the short
// trees) summed in one call from pieces of 128 to 4223 terms (so that the
// joins above the pieces are many), on one or two threads, against the
// plain tree over every term.
template <regime R>
void drive_pairwise_segments(input_bytes& in) {
    constexpr bool alternating = R == regime::alternating_series;
    const std::int64_t piece = basic_pairwise_sum<binary64_arithmetic>::leaf_limit + static_cast<std::int64_t>(in.bytes(2) & 0xfff);
    const std::int64_t workers = 1 + (in.byte() & 1);
    std::vector<std::int64_t> counts;
    while (!in.empty() && counts.size() < 4) {
        const std::uint32_t shift = in.byte() & 15;
        counts.push_back(static_cast<std::int64_t>(in.bytes(2)) >> shift);
    }
    const std::vector<double> fast = binary64_series_pairwise_sums(counts, alternating, workers, piece);
    for (std::size_t j = 0; j < counts.size(); ++j) {
        basic_pairwise_sum<binary64_arithmetic> tree(counts[j]);
        for_binary64_series_blocks(1, counts[j], alternating,
                                   [&tree](const double* t, std::int64_t, std::int32_t n) { tree.add(t, n); });
        hold("the pairwise sum of the first terms", state_of<double>{{}, 0, {piece}}, 0.0, counts[j],
             state_of<double>{{fast[j]}, 1}, state_of<double>{{tree.value()}, 1});
    }
}

// ---- Every streamed method by its stretches -------------------------------

// Every streamed method of F and the magnitudes (format_methods.h), by
// their stretches (stretch_runs.h) and by their term loops, from one state:
// s, c some binades below it and r = c 2^-24 as binary32 values (raw or
// not, as for SumK), each rounded to F; then runs of binary32 terms rounded
// to F, equal or (kind bit 2) alternating from the run's first index, the
// indices from 2 + the position on. Every method's state, notes and exact
// sums are compared after every run.
template <class F>
void drive_stretches(input_bytes& in) {
    const bool raw = (in.byte() & 1) != 0;
    const std::uint64_t position = in.bytes(2);
    std::array<binary32, 3> state{};
    read_pair<binary32_arithmetic>(in, raw, state[0], state[1]);
    state[2] = state[1] * 0x1p-24f;
    for (binary32& v : state) v = F::round(v);
    format_methods<F> fast, plain;
    std::apply([&](auto&... m) { (set_state(m, state), ...); }, fast.methods);
    std::apply([&](auto&... m) { (set_state(m, state), ...); }, plain.methods);
    std::int64_t first = 2 + static_cast<std::int64_t>(position);
    while (!in.empty() && first < last_input_index) {
        const input_run<binary32> r = read_run<binary32_arithmetic>(in, state[0]);
        const binary32 t = F::round(std::fabs(r.x));
        const bool alternating = (r.kind & 4) != 0;
        std::apply([&](auto&... m) { (add_stretches(m, t, first, r.count, alternating, evaluation::shortcuts), ...); },
                   fast.methods);
        std::apply(
            [&](auto&... m) {
                for (std::int64_t i = first; i < first + r.count; ++i) (m.add(alternating && (i & 1) == 0 ? -t : t, i), ...);
            },
            plain.methods);
        const auto hold_one = [&](const auto& f, const auto& p) {
            if (state_key(f) == state_key(p) && notes_of(f) == notes_of(p) && sums_of(f) == sums_of(p)) return;
            std::fprintf(stderr, "%s: a method's stretches differ from its term loop: term %08x, count %lld, first %lld\n"
                         "  stretches:%s\n  term loop:%s\n",
                         driven, bits_of(t), static_cast<long long>(r.count), static_cast<long long>(first),
                         text_of(f).c_str(), text_of(p).c_str());
            std::abort();
        };
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (hold_one(std::get<I>(fast.methods), std::get<I>(plain.methods)), ...);
        }(std::make_index_sequence<std::tuple_size_v<decltype(fast.methods)>>{});
        first += r.count;
    }
}

// ---- The wider sum of binary64 terms: binary128 by integer steps ---------

// Each term takes 9 bytes: a control byte and 8 more. With the control
// byte's low bit clear the 8 bytes are the term's encoding (zeros,
// subnormals, infinities, NaNs, anything); set, they are a significand and
// sign for a term whose exponent lies from 4 above the sum's down to 123
// below it (the rest of the control byte), so that most terms fall in or
// near the window of the integer steps: carries, ties, cancellations.
double wider_term_from(std::uint32_t control, std::uint64_t word, binary128 sum) {
    if ((control & 1) == 0) return std::bit_cast<double>(word);
    const binary128 magnitude = sum < 0 ? -sum : sum;
    int e = 0;
    // A finite binary128 sum may lie beyond binary64's range: as a double it
    // is infinite, and ilogb would give INT_MAX.
    const double near = static_cast<double>(magnitude);
    if (near != 0 && std::isfinite(near)) e = static_cast<int>(std::ilogb(near));
    e += 4 - static_cast<int>(control >> 1);
    const double m = 1.0 + std::ldexp(static_cast<double>(word & ((std::uint64_t{1} << 52) - 1)), -52);
    const double t = std::ldexp(m, std::max(e, -1074));
    return (word >> 63) != 0 ? -t : t;
}

// binary128_running_sum's integer steps against binary128's own addition
// (its term_by_term), bit for bit after every term; a difference is
// printed as the list of terms, ready for a test.
void drive_binary128_running_sum(input_bytes& in) {
    binary128_running_sum steps(evaluation::shortcuts), plain(evaluation::term_by_term);
    std::vector<double> terms;
    while (in.size - in.at >= 9) {
        const std::uint32_t control = in.byte();
        const double t = wider_term_from(control, in.bytes(8), plain.value());
        terms.push_back(t);
        if (terms.size() == 1) {
            steps.start(t);
            plain.start(t);
        } else {
            steps.add(t);
            plain.add(t);
        }
        if (std::bit_cast<unsigned __int128>(steps.value()) != std::bit_cast<unsigned __int128>(plain.value())) {
            std::fprintf(stderr, "%s: the integer steps and binary128's addition differ after the terms {", driven);
            for (std::size_t k = 0; k < terms.size(); ++k) std::fprintf(stderr, "%s%a", k == 0 ? "" : ", ", terms[k]);
            std::fprintf(stderr, "}\n");
            std::abort();
        }
    }
}

// ---- The table ---------------------------------------------------------------

enum class form {
    kahan_runs,
    sum_k3_runs,
    value_walk,
    binary64_runs,
    list_chain,
    series_binary64,
    wider_sum,
    stretches,
    series_pairwise,
    binade_frame,
    kahan_chunks,
    pairwise_segments,
};

constexpr const char* form_names[] = {"Kahan's sum by runs", "SumK by runs",  "the walk of a value",
                                      "the binary64 frames", "the list chain", "the series' binary64 sums",
                                      "the wider sum", "every method by its stretches", "the series' pairwise trees",
                                      "the binade frame", "Kahan's sum over chunks", "the pairwise trees by pieces"};
constexpr const char* regime_names[] = {"runs", "batches", "alternating batches", "a list", "the harmonic series",
                                        "the alternating series"};
constexpr int form_count = static_cast<int>(std::size(form_names));
constexpr int regime_count = static_cast<int>(std::size(regime_names));

struct entry {
    form what;
    number_format format;
    regime terms;
    void (*drive)(input_bytes&);
};

// Every shortcut in every format and regime it has. A new one is a line here.
constexpr entry shortcut_table[] = {
    {form::kahan_runs, number_format::fp32, regime::runs, drive_kahan_runs<binary32_arithmetic, regime::runs>},
    {form::kahan_runs, number_format::fp32, regime::batches, drive_kahan_runs<binary32_arithmetic, regime::batches>},
    {form::kahan_runs, number_format::fp32, regime::alternating_batches,
     drive_kahan_runs<binary32_arithmetic, regime::alternating_batches>},
    {form::sum_k3_runs, number_format::fp32, regime::batches, drive_sum_k3_runs<binary32_arithmetic, regime::batches>},
    {form::sum_k3_runs, number_format::fp32, regime::alternating_batches,
     drive_sum_k3_runs<binary32_arithmetic, regime::alternating_batches>},
    {form::value_walk, number_format::fp32, regime::runs, drive_value_walk<binary32_arithmetic, regime::runs>},
    {form::value_walk, number_format::fp32, regime::batches, drive_value_walk<binary32_arithmetic, regime::batches>},
    {form::binary64_runs, number_format::fp64, regime::runs, drive_binary64_runs<regime::runs>},
    {form::binary64_runs, number_format::fp64, regime::batches, drive_binary64_runs<regime::batches>},
    {form::binary64_runs, number_format::fp64, regime::alternating_batches,
     drive_binary64_runs<regime::alternating_batches>},
    {form::list_chain, number_format::fp32, regime::list, drive_list_chain},
    {form::series_binary64, number_format::fp32, regime::harmonic_series,
     drive_series_binary64<regime::harmonic_series>},
    {form::series_binary64, number_format::fp32, regime::alternating_series,
     drive_series_binary64<regime::alternating_series>},
    {form::wider_sum, number_format::fp64, regime::list, drive_binary128_running_sum},
    {form::value_walk, number_format::fp16, regime::runs, drive_value_walk<binary16_arithmetic, regime::runs>},
    {form::value_walk, number_format::bf16, regime::runs, drive_value_walk<bfloat16_arithmetic, regime::runs>},
    {form::stretches, number_format::fp16, regime::runs, drive_stretches<binary16_arithmetic>},
    {form::stretches, number_format::bf16, regime::runs, drive_stretches<bfloat16_arithmetic>},
    {form::stretches, number_format::fp32, regime::runs, drive_stretches<binary32_arithmetic>},
    {form::series_pairwise, number_format::fp16, regime::harmonic_series,
     drive_series_pairwise<binary16_arithmetic, regime::harmonic_series>},
    {form::series_pairwise, number_format::fp16, regime::alternating_series,
     drive_series_pairwise<binary16_arithmetic, regime::alternating_series>},
    {form::series_pairwise, number_format::bf16, regime::harmonic_series,
     drive_series_pairwise<bfloat16_arithmetic, regime::harmonic_series>},
    {form::series_pairwise, number_format::bf16, regime::alternating_series,
     drive_series_pairwise<bfloat16_arithmetic, regime::alternating_series>},
    {form::binade_frame, number_format::fp64, regime::list, drive_binade_frame},
    {form::kahan_chunks, number_format::fp64, regime::harmonic_series, drive_kahan_chunks<regime::harmonic_series>},
    {form::kahan_chunks, number_format::fp64, regime::alternating_series, drive_kahan_chunks<regime::alternating_series>},
    {form::pairwise_segments, number_format::fp64, regime::harmonic_series,
     drive_pairwise_segments<regime::harmonic_series>},
    {form::pairwise_segments, number_format::fp64, regime::alternating_series,
     drive_pairwise_segments<regime::alternating_series>},
    {form::stretches, number_format::e4m3, regime::runs, drive_stretches<e4m3_arithmetic>},
    {form::stretches, number_format::e5m2, regime::runs, drive_stretches<e5m2_arithmetic>},
    {form::stretches, number_format::tf32, regime::runs, drive_stretches<tf32_arithmetic>},
    {form::series_pairwise, number_format::e4m3, regime::harmonic_series,
     drive_series_pairwise<e4m3_arithmetic, regime::harmonic_series>},
    {form::series_pairwise, number_format::e4m3, regime::alternating_series,
     drive_series_pairwise<e4m3_arithmetic, regime::alternating_series>},
    {form::series_pairwise, number_format::e5m2, regime::harmonic_series,
     drive_series_pairwise<e5m2_arithmetic, regime::harmonic_series>},
    {form::series_pairwise, number_format::tf32, regime::harmonic_series,
     drive_series_pairwise<tf32_arithmetic, regime::harmonic_series>},
    {form::series_pairwise, number_format::tf32, regime::alternating_series,
     drive_series_pairwise<tf32_arithmetic, regime::alternating_series>},
};

static_assert(regime_count == static_cast<int>(regime::alternating_series) + 1 && regime_count <= 8);
static_assert(form_count == static_cast<int>(form::pairwise_segments) + 1 && form_count <= 16);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    input_bytes in{data, size};
    // Fixed moduli, so that a name means the same entry as the table grows.
    const auto what = static_cast<form>(in.byte() % 16);
    const auto format_index = static_cast<std::size_t>(in.byte() % 8);
    const auto terms = static_cast<regime>(in.byte() % 8);
    if (format_index >= std::size(every_number_format)) return 0;
    const number_format format = every_number_format[format_index];
    for (const entry& e : shortcut_table) {
        if (e.what != what || e.format != format || e.terms != terms) continue;
        static char name[160];
        std::snprintf(name, sizeof name, "%s, %s, %s", form_names[static_cast<int>(what)], traits_of(format).name,
                      regime_names[static_cast<int>(terms)]);
        driven = name;
        e.drive(in);
    }
    return 0;
}
