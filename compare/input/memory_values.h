// Numbers a caller holds in memory (an array of binary numbers, or numbers
// one by one), read as an array file's are: each becomes a value of the
// format the list is summed in, rounded once, with the same words for a
// value that is refused.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "compare/input/decimal_in_format.h"
#include "compare/input/values_list.h"

// How the numbers of an array are stored.
enum class stored_type {
    binary16_bits,   // IEEE binary16, its 16-bit patterns
    bfloat16_bits,   // bfloat16, its 16-bit patterns (binary32's upper half)
    binary32_values,
    binary64_values,
};

struct memory_array {
    stored_type type = stored_type::binary64_values;
    const void* data = nullptr;  // `count` contiguous numbers of `type`
    std::int64_t count = 0;
};

// A number given on its own: a binary64 value, or a decimal text (a whole
// number too large for binary64 to hold exactly, say), read as a list's
// decimal is (binary32 by sumerr's rule, any other format rounded once).
struct number_item {
    double value = 0;
    std::string text;  // when not empty, the number, and `value` is unused
};

// The value of a binary16 or a bfloat16 bit pattern, exactly (binary64 holds
// every one).
double binary16_value(std::uint16_t bits);
double bfloat16_value(std::uint16_t bits);

// The shortest decimal that reads back as v.
std::string shortest_number_text(double v);

// The values of `array` in `format`: binary32 numbers in binary32 taken
// exactly, every other number rounded once to the format, with a note that
// says so and how many changed ("holds binary64 values, each rounded once
// to binary32 (...): 3 of 10 changed"); a refused value ends the reading
// with "value K: X is beyond the range of binary16" (or "is no finite
// number of binary16", "is one more than a list can hold") and its status;
// no values at all, "holds no numbers: nothing to compare" (24).
values_list read_memory_array(const memory_array& array, const values_format& format);

// The same for numbers one by one: "value K: TEXT is not a number" (59) for
// a text that is none.
values_list read_number_items(const std::vector<number_item>& items, const values_format& format);
