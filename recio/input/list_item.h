// What one item of a read statement designates: its storage and its kind.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/arithmetic.h"

enum class item_kind : std::uint8_t {
    text,            // `count` bytes, filled from the left, blank-padded
    integer32,       // one std::int32_t
    logical32,       // one 32-bit word: all bits set for true, zero for false
    binary32_array,  // `count` consecutive binary32 values, filled in order
};

struct list_item {
    item_kind kind;
    void* storage;
    std::size_t count;  // text length, or number of array elements
};

inline list_item text_item(char* chars, std::size_t length) {
    return {item_kind::text, chars, length};
}
inline list_item integer_item(std::int32_t& v) { return {item_kind::integer32, &v, 1}; }
inline list_item logical_item(std::int32_t& v) { return {item_kind::logical32, &v, 1}; }
inline list_item binary32_array_item(binary32* elements, std::size_t n) {
    return {item_kind::binary32_array, elements, n};
}
