// Output statements: a unit, a layout and its items become records.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "base/arithmetic.h"
#include "recio/output/layouts.h"

// One item of a statement, for the field of its layout it goes to.
struct output_item {
    enum class kind { text, integer, single, exact };

    output_item(std::string_view t) : what(kind::text), text(t) {}
    output_item(const char* t) : what(kind::text), text(t) {}
    output_item(std::int32_t v) : what(kind::integer), integer(v) {}
    output_item(binary32 v) : what(kind::single), single(v) {}
    output_item(binary128 v) : what(kind::exact), exact(v) {}

    // An integer for a field of computed width.
    static output_item with_width(std::int32_t v, std::int32_t w) {
        output_item item(v);
        item.width = w;
        return item;
    }

    kind what;
    std::string_view text;
    std::int32_t integer = 0;
    std::int32_t width = 0;
    binary32 single = 0.0f;
    binary128 exact = 0;
};

// Writes the records of `form` filled with `items` (one per field, in order)
// to `unit`. Every record is in the system's hands when this returns; a
// failure ends the process, leaving the records ended before it written.
void write_formatted(std::int32_t unit, layout form, std::initializer_list<output_item> items);

// Writes the record that opens a trace: one blank.
void write_empty_free_form(std::int32_t unit);
