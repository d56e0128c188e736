// Building the text of a failure report into memory the report owns: no
// allocation and no locale, so it is usable from the control thread and from
// a processor-exception handler.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// A fixed area that text is appended to; whatever does not fit is cut off.
class text_buffer {
public:
    text_buffer(char* area, std::size_t capacity) : area_(area), capacity_(capacity) {}

    void append(std::string_view s);
    void append_char(char c) { append(std::string_view(&c, 1)); }
    // `s` left-justified in exactly `width` characters: padded with blanks or cut.
    void append_left(std::string_view s, std::size_t width);
    // `s` right-justified in `width` characters, cut to its first `width`.
    void append_right(std::string_view s, std::size_t width);
    void append_decimal(long v);
    // The low 32 bits of `v` as 8 upper-case hexadecimal digits.
    void append_hex8(std::uint64_t v);
    void append_hex(unsigned long v);

    bool full() const { return length_ == capacity_; }
    std::size_t room() const { return capacity_ - length_; }
    std::string_view text() const { return {area_, length_}; }

private:
    char* area_;
    std::size_t capacity_;
    std::size_t length_ = 0;
};

// The values a message template takes, in the order its placeholders use them.
struct failure_values {
    std::int32_t unit = 0;    // %d
    std::string_view name;    // %s: the unit's file name, or an event name
    long code = 0;            // %lx and %ld
};

// Appends `pattern` with %i filled by `number`, %d, %s, %lx and %ld by `values`.
void append_filled(text_buffer& out, std::string_view pattern, std::uint16_t number,
                   const failure_values& values);

// The traceback's column header, ended by LF.
void append_traceback_header(text_buffer& out);

// One traceback line for a frame: its module's file name and its address
// relative to the module; routine, line and source are not known.
void append_traceback_frame(text_buffer& out, std::string_view image, std::uint64_t pc);

inline constexpr std::string_view abnormal_end_text = "\nStack trace terminated abnormally.\n";
