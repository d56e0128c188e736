#include "base/binary128_text.h"

#include <cstdio>
#include <string>
#include <string_view>

#if LDBL_MANT_DIG != 113
#include <quadmath.h>
#endif

namespace {

#if LDBL_MANT_DIG == 113
// The format with the Q length modifier of its conversion made L, the
// modifier of long double, which is binary128 here. Only the Q after a '%'
// and its flags, width and precision is one; a Q in the text stays.
std::string long_double_format(const char* format) {
    std::string f = format;
    for (std::size_t at = f.find('%'); at != std::string::npos; at = f.find('%', at + 1)) {
        std::size_t k = at + 1;
        if (k < f.size() && f[k] == '%') {
            at = k;
            continue;
        }
        while (k < f.size() && std::string_view("-+ #0123456789.*").find(f[k]) != std::string_view::npos) ++k;
        if (k < f.size() && f[k] == 'Q') f[k] = 'L';
        at = k;
    }
    return f;
}
#endif

}  // namespace

int format_binary128(char* out, std::size_t size, const char* format, binary128 v) {
#if LDBL_MANT_DIG == 113
    return std::snprintf(out, size, long_double_format(format).c_str(), v);
#else
    return quadmath_snprintf(out, size, format, v);
#endif
}

int format_binary128(char* out, std::size_t size, const char* format, int precision, binary128 v) {
#if LDBL_MANT_DIG == 113
    return std::snprintf(out, size, long_double_format(format).c_str(), precision, v);
#else
    return quadmath_snprintf(out, size, format, precision, v);
#endif
}
