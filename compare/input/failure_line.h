// What a failure of sumerr's reading of a data file means in the file's own
// terms: one plain line, which the companion writes before sumerr's report
// (the report names only the failure and the file).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "compare/input/decimal_in_format.h"
#include "recio/input/data_file.h"

// Where the reading stood when it failed.
struct reading_point {
    bool count_read = false;  // the count line has been read: mode and n hold
    run_mode mode = run_mode::data_list;
    std::int32_t n = 0;
    std::size_t line = 0;  // the line of the value that did not convert; 0: none named
    std::string value;     // that value's characters, as they stood in the line
};

// "line L: ..." for failure `number` at `at`:
//  * 24, the file ending: the count asked for and the values found after the
//    count line (counted in `file`), or what the file lacks before that;
//  * 179, an array too large: the count against the largest one sumerr takes
//    (9 decades for a series table);
//  * 64, a value that does not convert: the value and why, its number read
//    for `format`.
// "" for any other failure, and for a 24 when the file's bytes are not to
// be had (`file` empty).
std::string failure_line(std::uint16_t number, const reading_point& at, std::optional<std::string_view> file,
                         const values_format& format);
