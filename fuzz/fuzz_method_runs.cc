// Drives the companion's methods a run of equal terms at a time (Kahan's
// sum: add_run and add_alternating_run) from arbitrary bytes, and holds
// them against the same methods' term loops, bit for bit, after every run.
// The bytes choose the starting state (raw bits: zeros, subnormals,
// infinities, NaNs; or s anywhere with c some binades below it) and the
// runs: a term (raw, or scaled from s's spacing, with few significand bits
// at times, for steps halfway in c's frame), a count of up to 4095 and the
// kind of run. Any difference is a finding, printed with the state the run
// started from.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "base/binary_parts.h"
#include "compare/methods/kahan_runs.h"
#include "fuzz/input_bytes.h"

namespace {

void report(const char* what, binary32 s, binary32 c, binary32 x, std::int64_t count, const kahan_accumulator& got,
            const kahan_accumulator& want) {
    std::fprintf(stderr,
                 "%s differs from its term loop: from s %08x c %08x, term %08x, count %lld\n"
                 "  runs:      s %08x c %08x\n  term loop: s %08x c %08x\n",
                 what, bits_of(s), bits_of(c), bits_of(x), static_cast<long long>(count), bits_of(got.s),
                 bits_of(got.c), bits_of(want.s), bits_of(want.c));
    std::abort();
}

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
    plain.method = run_method::term_by_term;
    while (!in.empty()) {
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
        const binary32 s = fast.s, c = fast.c;
        const bool alternating = (kind & 4) != 0;
        if (alternating) {
            fast.add_alternating_run(x, count);
            plain.add_alternating_run(x, count);
        } else {
            fast.add_run(x, count);
            plain.add_run(x, count);
        }
        if (bits_of(fast.s) != bits_of(plain.s) || bits_of(fast.c) != bits_of(plain.c))
            report(alternating ? "Kahan's sum, alternating run" : "Kahan's sum, run", s, c, x, count, fast, plain);
    }
    return 0;
}
