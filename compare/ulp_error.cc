#include "compare/ulp_error.h"

#include <cstdint>
#include <cstring>

namespace {

// binary128: 1 sign bit, 15 exponent bits (bias 16383), 112 fraction bits.
constexpr int binary128_bias = 16383;
constexpr int binary128_fraction_bits = 112;
constexpr int binary128_max_biased = 0x7fff;
// binary32: 23 fraction bits, normal exponents from -126.
constexpr int binary32_fraction_bits = 23;
constexpr int binary32_min_exponent = -126;

int biased_exponent(binary128 v) {
    unsigned __int128 bits;
    std::memcpy(&bits, &v, sizeof bits);
    return static_cast<int>((bits >> binary128_fraction_bits) & binary128_max_biased);
}

// The binary128 number with this biased exponent and a zero fraction: a
// power of two, or the infinity for the largest.
binary128 with_exponent(int biased) {
    const unsigned __int128 bits = static_cast<unsigned __int128>(biased) << binary128_fraction_bits;
    binary128 v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

binary128 two_to(int k) { return with_exponent(binary128_bias + k); }

}  // namespace

binary128 binary32_ulp(binary128 v) {
    const int biased = biased_exponent(v);
    if (biased == binary128_max_biased) return v != v ? v : with_exponent(binary128_max_biased);
    // binary128's subnormals lie far below binary32's; their biased exponent
    // 0 falls under the subnormal spacing like every other small value.
    const int e = biased - binary128_bias;
    if (e < binary32_min_exponent) return two_to(binary32_min_exponent - binary32_fraction_bits);
    return two_to(e - binary32_fraction_bits);
}

double error_in_ulps(binary32 value, binary128 exact) {
    const binary128 difference = static_cast<binary128>(static_cast<double>(value)) - exact;
    return static_cast<double>(difference / binary32_ulp(exact));
}

double relative_error(binary32 value, binary128 exact) {
    const binary128 v = static_cast<binary128>(static_cast<double>(value));
    if (v == exact) return 0.0;
    const binary128 magnitude = exact < 0 ? -exact : exact;
    return static_cast<double>((v - exact) / magnitude);
}

binary32 rounded_to_binary32(binary128 exact) { return static_cast<binary32>(exact); }
