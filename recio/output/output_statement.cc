/*
 * Turns a layout and its items into records on a unit. write_formatted walks the elements in
 * order, renders one item for each field and places the characters at a cursor counted from the
 * start of the record in progress. Items are consumed left to right, so the layout and the list
 * must agree in order and kind. begin_write_statement comes before any record call, and a last
 * put_record follows the final element.
 */
#include "recio/output/output_statement.h"

#include <cstdlib>
#include <string>

#include "base/failure_number.h"
#include "recio/convert/fields.h"
#include "recio/records/units.h"

namespace {

// The widest field a computed width may ask for.
constexpr std::int32_t max_computed_width = 32767;

// A layout and its items are written together in the program; an item that
// does not suit its field is a defect of the caller, never of the input.
[[noreturn]] void mismatched_item() { std::abort(); }

const output_item& take(const output_item*& next, const output_item* end, output_item::kind expected) {
    // The end test must come first: at the end there is no item whose kind could be read.
    if (next == end || next->what != expected) mismatched_item();
    return *next++;
}

std::string render_general(const output_item& item, const layout_element& field) {
    if (item.what == output_item::kind::single) return format_general(item.single, field.width, field.digits);
    if (item.what == output_item::kind::exact) return format_general(item.exact, field.width, field.digits);
    mismatched_item();
}

}  // namespace

void write_formatted(std::int32_t unit, layout form, std::initializer_list<output_item> items) {
    begin_write_statement(unit);
    const output_item* next = items.begin();
    std::size_t cursor = 0;
    for (const layout_element& element : form) {
        std::string chars;
        switch (element.kind) {
            case element_kind::record_break:
                // With title_layout, put_record runs here before the text and again after the
                // loop.
                put_record(unit);
                cursor = 0;
                continue;
            case element_kind::no_advance:
                mark_no_advance(unit);
                continue;
            case element_kind::text_field:
                chars = format_text(take(next, items.end(), output_item::kind::text).text);
                break;
            case element_kind::integer_field:
                chars = format_integer(take(next, items.end(), output_item::kind::integer).integer, element.width);
                break;
            case element_kind::computed_integer_field: {
                const output_item& item = take(next, items.end(), output_item::kind::integer);
                // The bounds are inclusive: 0 and 32767 pass, 32768 fails.
                if (item.width < 0 || item.width > max_computed_width) fail_unit(unit, msg::format_width);
                chars = format_integer(item.integer, item.width);
                break;
            }
            case element_kind::general_field:
                if (next == items.end()) mismatched_item();
                chars = render_general(*next++, element);
                break;
        }
        place_in_record(unit, cursor, chars);
        // Advances by the rendered length, since element.width is 0 for text and computed fields.
        cursor += chars.size();
    }
    put_record(unit);
}

void write_empty_free_form(std::int32_t unit) {
    begin_write_statement(unit);
    place_in_record(unit, 0, " ");
    put_record(unit);
}
