// sumerr-compare --values: a plain list of decimal numbers, as scripts and
// spreadsheets write them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/arithmetic.h"
#include "compare/input/decimal_in_format.h"

struct values_list {
    std::vector<binary32> values;
    // The values in another format than binary32 (values_format), each the
    // decimal text rounded once to it, held in binary64; `values` is empty.
    std::vector<double> format_values;
    // Empty when every field is read; otherwise the reason, naming the line
    // and the text, and the exit status for it (59: not a number; 64: a
    // number beyond binary32's range, as sumerr numbers those failures).
    std::string error;
    int status = 0;
};

// Numbers separated by blanks, tabs, commas or line ends (a run of them is one
// separator); "#" starts a comment that runs to the line's end; the first
// line with a field is a header and skipped when none of its fields is a
// number. Each number is rounded to binary32 by sumerr's rule for data
// values (decimal_to_binary32: to binary64, then to binary32).
// For another format, each number is the decimal rounded once to it; a
// number beyond its range is an error as beyond binary32's is.
values_list parse_values(std::string_view text, const values_format& format = {});
