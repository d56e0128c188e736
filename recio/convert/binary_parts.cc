#include "recio/convert/binary_parts.h"

#include <cstdint>
#include <cstring>

namespace {

// An IEEE 754 interchange format with `fraction_bits` stored significand bits
// and `exponent_bits` exponent bits, its bits right-aligned in `bits`.
template <int fraction_bits, int exponent_bits>
binary_parts decode(unsigned __int128 bits) {
    using u128 = unsigned __int128;
    constexpr int max_biased = (1 << exponent_bits) - 1;
    constexpr int bias = max_biased / 2;
    // exponent of the least significant significand bit of the smallest normals
    // and of every subnormal
    constexpr int min_exponent = 1 - bias - fraction_bits;

    const u128 fraction = bits & ((u128{1} << fraction_bits) - 1);
    const int biased = static_cast<int>((bits >> fraction_bits) & static_cast<u128>(max_biased));
    const bool negative = ((bits >> (fraction_bits + exponent_bits)) & 1) != 0;

    if (biased == max_biased) {
        return {fraction == 0 ? value_class::infinite : value_class::nan, negative, {0, 0}};
    }
    if (biased == 0) {
        if (fraction == 0) return {value_class::zero, negative, {0, 0}};
        return {value_class::finite, negative, {fraction, min_exponent}};  // subnormal
    }
    return {value_class::finite, negative, {fraction | (u128{1} << fraction_bits), min_exponent + biased - 1}};
}

}  // namespace

binary_parts decompose(binary32 x) {
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return decode<23, 8>(bits);
}

binary_parts decompose(binary128 x) {
    unsigned __int128 bits;
    static_assert(sizeof bits == sizeof x);
    std::memcpy(&bits, &x, sizeof bits);
    return decode<112, 15>(bits);
}
