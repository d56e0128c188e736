/*
 * Turns binary32 and binary128 values into text through printf-style formats. The public functions
 * wrap one formatting call in a lambda, and `printed` runs it with a buffer that fits. The lambda
 * may run twice, so it must give the same text both times.
 */
#include "support/library_text.h"

#include <cstdio>
#include <vector>

#include "base/binary128_text.h"

namespace {

// Formats into a buffer of the length the first call asks for.
template <class Print>
std::string printed(Print print) {
    char small[64];
    const int length = print(small, sizeof small);
    if (length < 0) return "<format error>";
    // The length excludes the closing zero: 63 characters fit the small buffer, while 64 need a
    // second call with 65 bytes.
    if (static_cast<std::size_t>(length) < sizeof small) return small;
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
    print(buffer.data(), buffer.size());
    return buffer.data();
}

}  // namespace

std::string library_text(const char* format, binary32 x) {
    return printed([&](char* out, std::size_t size) { return std::snprintf(out, size, format, static_cast<double>(x)); });
}

std::string library_text(const char* format, int precision, binary32 x) {
    return printed(
        [&](char* out, std::size_t size) { return std::snprintf(out, size, format, precision, static_cast<double>(x)); });
}

std::string library_text(const char* format, binary128 x) {
    return printed([&](char* out, std::size_t size) { return format_binary128(out, size, format, x); });
}

std::string library_text(const char* format, int precision, binary128 x) {
    return printed([&](char* out, std::size_t size) { return format_binary128(out, size, format, precision, x); });
}

std::string hexfloat(binary32 x) { return library_text("%af", x); }
std::string hexfloat(binary128 x) { return library_text("%QaQ", x); }
