// Drives the binary128 running sum of binary64 terms from arbitrary bytes and
// holds its integer steps against binary128's own addition, bit for bit after
// every term. Each term takes 9 bytes: a control byte and 8 more. With the
// control byte's low bit clear the 8 bytes are the term's encoding (zeros,
// subnormals, infinities, NaNs, anything); set, they are a significand and
// sign for a term whose exponent lies from 4 above the sum's down to 123
// below it (the rest of the control byte), so that most terms fall in or
// near the window of the integer steps: carries, ties, cancellations. Any
// difference is a finding, printed as a list of terms ready for a test.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "compare/methods/binary128_running_sum.h"

namespace {

double term_from(std::uint8_t control, std::uint64_t word, binary128 sum) {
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

void report(const std::vector<double>& terms) {
    std::fprintf(stderr, "integer steps and binary128's addition differ after the terms {");
    for (std::size_t k = 0; k < terms.size(); ++k) std::fprintf(stderr, "%s%a", k == 0 ? "" : ", ", terms[k]);
    std::fprintf(stderr, "}\n");
    std::abort();
}

bool same_bits(binary128 a, binary128 b) {
    return std::bit_cast<unsigned __int128>(a) == std::bit_cast<unsigned __int128>(b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    binary128_running_sum steps(evaluation::shortcuts), plain(evaluation::term_by_term);
    std::vector<double> terms;
    for (std::size_t at = 0; at + 9 <= size; at += 9) {
        std::uint64_t word = 0;
        for (int k = 1; k <= 8; ++k) word = word << 8 | data[at + static_cast<std::size_t>(k)];
        const double t = term_from(data[at], word, plain.value());
        terms.push_back(t);
        if (terms.size() == 1) {
            steps.start(t);
            plain.start(t);
        } else {
            steps.add(t);
            plain.add(t);
        }
        if (!same_bits(steps.value(), plain.value())) report(terms);
    }
    return 0;
}
