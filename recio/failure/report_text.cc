/*
 * Builds report text in an area the caller supplies, one append after another. The appends all end
 * in text_buffer::append, the one place that writes to the area and clips to the room left, so the
 * other functions need no bounds checks on it. Template filling and traceback lines are composed
 * from these appends, and an area that is too small just loses the tail.
 */
#include "recio/failure/report_text.h"

#include <algorithm>
#include <cstring>

void text_buffer::append(std::string_view s) {
    const std::size_t n = std::min(s.size(), room());
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (n == 0) return;
    std::memcpy(area_ + length_, s.data(), n);
    length_ += n;
}

void text_buffer::append_left(std::string_view s, std::size_t width) {
    s = s.substr(0, width);
    append(s);
    for (std::size_t i = s.size(); i < width; ++i) append_char(' ');
}

void text_buffer::append_right(std::string_view s, std::size_t width) {
    s = s.substr(0, width);
    for (std::size_t i = s.size(); i < width; ++i) append_char(' ');
    append(s);
}

void text_buffer::append_decimal(long v) {
    // Digits are produced lowest first and appended backwards: -205 stores 5, 0, 2 and comes out
    // as -205. A 64-bit value has at most 20 digits, and the do loop gives 0 its one digit.
    char digits[24];
    std::size_t n = 0;
    // Work on the magnitude as unsigned so that the most negative value is exact.
    unsigned long m = v < 0 ? 0UL - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
    do {
        digits[n++] = static_cast<char>('0' + m % 10);
        m /= 10;
    } while (m != 0);
    if (v < 0) append_char('-');
    while (n > 0) append_char(digits[--n]);
}

void text_buffer::append_hex8(std::uint64_t v) {
    static constexpr char hex[] = "0123456789ABCDEF";
    // Starting at shift 28 keeps leading zeros and drops the bits above 32: 0x140001234 appends
    // 40001234.
    for (int shift = 28; shift >= 0; shift -= 4) append_char(hex[(v >> shift) & 0xF]);
}

void text_buffer::append_hex(unsigned long v) {
    static constexpr char hex[] = "0123456789abcdef";
    char digits[20];
    std::size_t n = 0;
    do {
        digits[n++] = hex[v & 0xF];
        v >>= 4;
    } while (v != 0);
    while (n > 0) append_char(digits[--n]);
}

void append_filled(text_buffer& out, std::string_view pattern, std::uint16_t number,
                   const failure_values& values) {
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // A % at the very end is copied as it stands, which also guarantees that rest[0] exists
        // below.
        if (pattern[i] != '%' || i + 1 == pattern.size()) {
            out.append_char(pattern[i]);
            continue;
        }
        const std::string_view rest = pattern.substr(i + 1);
        if (rest.starts_with("lx")) {
            out.append_hex(static_cast<unsigned long>(values.code));
            // A two-letter placeholder takes one extra step here; the shared step after the chain
            // covers the other letter.
            ++i;
        } else if (rest.starts_with("ld")) {
            out.append_decimal(values.code);
            ++i;
        } else if (rest[0] == 'i') {
            out.append_decimal(number);
        } else if (rest[0] == 'd') {
            out.append_decimal(values.unit);
        } else if (rest[0] == 's') {
            out.append(values.name);
        } else {
            out.append_char(rest[0]);  // "%%" and anything unknown stand for themselves
        }
        ++i;
    }
}

void append_traceback_header(text_buffer& out) {
    out.append_left("Image", 19);
    out.append_left("PC", 10);
    out.append_left("Routine", 19);
    out.append_left("Line", 12);
    out.append_left("Source", 19);
    out.append_char('\n');
}

void append_traceback_frame(text_buffer& out, std::string_view image, std::uint64_t pc) {
    // Widths and gaps add up to the header's columns: 17+2 is 19, 8+2 is 10, 17+2 is 19 and 10+2
    // is 12, so both functions must change together.
    out.append_left(image, 17);
    out.append("  ");
    out.append_hex8(pc);
    out.append("  ");
    out.append_left("Unknown", 17);
    out.append("  ");
    out.append_right("Unknown", 10);
    out.append("  ");
    out.append("Unknown");
    out.append_char('\n');
}
