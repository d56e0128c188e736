// What one item of a read statement designates: its storage and its kind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/arithmetic.h"

enum class item_kind : std::uint8_t {
    text,            // `count` bytes, filled from the left, blank-padded
    integer32,       // one std::int32_t
    logical32,       // one 32-bit word: all bits set for true, zero for false
    binary32_array,  // `count` consecutive binary32 values, filled in order
    converted_array, // `count` consecutive binary64 values, each by `conversion`
};

// How the numeric values of a converted array become numbers: the characters
// of each value as they stand in the record (a number in the reader's syntax,
// 1.5+3 and 1.5d0 included, or a word), which the reader has delimited and
// checked as it does for a binary32 element, to the number held in binary64.
// False when the value has none: the statement then fails with 64 there, as
// a binary32 value beyond its range does.
class value_conversion {
public:
    virtual bool convert(std::string_view chars, double& out) const = 0;

protected:
    ~value_conversion() = default;
};

struct list_item {
    item_kind kind;
    void* storage;
    std::size_t count;  // text length, or number of array elements
    const value_conversion* conversion = nullptr;  // for a converted array
};

inline list_item text_item(char* chars, std::size_t length) {
    return {item_kind::text, chars, length};
}
inline list_item integer_item(std::int32_t& v) { return {item_kind::integer32, &v, 1}; }
inline list_item logical_item(std::int32_t& v) { return {item_kind::logical32, &v, 1}; }
inline list_item binary32_array_item(binary32* elements, std::size_t n) {
    return {item_kind::binary32_array, elements, n};
}
inline list_item converted_array_item(double* elements, std::size_t n, const value_conversion& conversion) {
    return {item_kind::converted_array, elements, n, &conversion};
}
