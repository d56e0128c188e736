#include "session/digit_count.h"

#include <cmath>

#include "base/arithmetic.h"

std::int32_t digit_count(std::int32_t i) {
    if (i == 0) return 1;
    const std::int64_t v = i < 0 ? -static_cast<std::int64_t>(i) : i;
    const binary32 single_v = static_cast<binary32>(v);
    // The binary64 logarithm is within an ulp of binary64, far finer than the
    // distance of any binary32 logarithm of these values from a rounding
    // boundary of binary32 (tests/engine checks the boundaries near each
    // power of ten), so rounding it to binary32 gives the correctly rounded
    // binary32 logarithm.
    const binary32 log = static_cast<binary32>(std::log10(static_cast<double>(single_v)));
    const binary32 width = log + 1.0f;
    return static_cast<std::int32_t>(width) + (i < 0 ? 1 : 0);
}
