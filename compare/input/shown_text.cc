/*
 * Turns raw bytes into text that a message can print, and tells whether a text could be printed
 * unchanged. Both shown_text and is_printable_text walk from the front, ask utf8_length about a
 * byte of 0x80 or more and judge the others singly. Nothing is kept between calls.
 */
#include "compare/input/shown_text.h"

namespace {

// The length of the printable UTF-8 character at the start of `s` (2 to 4
// bytes), or 0: a lead byte, continuation bytes, no overlong form, no
// surrogate, nothing beyond U+10FFFF, no C1 control (U+0080 to U+009F).
std::size_t utf8_length(std::string_view s) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(0);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    // The size is tested before byte(i) is read below, so a character cut off by the end of `s`
    // gives 0. `s` itself must hold at least one byte.
    if (length == 0 || lead > 0xF4 || s.size() < length) return 0;
    // The mask is 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes. C3 A9 gives 3, then 3 << 6 | 0x29 =
    // 0xE9.
    char32_t code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        code = code << 6 | (byte(i) & 0x3F);
    }
    const char32_t least[] = {0, 0, 0xA0, 0x800, 0x10000};
    if (code < least[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
    return length;
}

bool printable_ascii(unsigned char c) { return c >= 0x20 && c < 0x7F; }

}  // namespace

std::string shown_text(std::string_view bytes, std::size_t characters) {
    std::string r;
    std::size_t i = 0;
    for (std::size_t shown = 0; i < bytes.size() && shown < characters; ++shown) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        const std::size_t length = c >= 0x80 ? utf8_length(bytes.substr(i)) : 0;
        if (length > 0) {
            r.append(bytes.substr(i, length));
            i += length;
            continue;
        }
        // A byte that begins no character is passed alone: E2 82 at the end becomes \xE2\x82 and
        // counts as two towards `characters`.
        ++i;
        switch (c) {
            case '\t': r += "\\t"; continue;
            case '\r': r += "\\r"; continue;
            case '\n': r += "\\n"; continue;
            case '\\': r += "\\\\"; continue;
            default: break;
        }
        if (printable_ascii(c)) {
            r += static_cast<char>(c);
            continue;
        }
        const char hex[] = "0123456789ABCDEF";
        r += "\\x";
        r += hex[c >> 4];
        r += hex[c & 15];
    }
    if (i < bytes.size()) r += "...";
    return r;
}

std::string quoted_text(std::string_view bytes, std::size_t characters) {
    std::string r(1, '\'');
    r += shown_text(bytes, characters);
    r += '\'';
    return r;
}

// An LF makes this false; an empty text is true.
bool is_printable_text(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (printable_ascii(c) || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        const std::size_t length = c >= 0x80 ? utf8_length(text.substr(i)) : 0;
        if (length == 0) return false;
        i += length;
    }
    return true;
}
