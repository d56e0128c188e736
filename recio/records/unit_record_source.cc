/*
 * Forwards each record_source call to the function for the stored unit number; buffers and read
 * position belong to the unit, so two sources on one unit share them.
 */
#include "recio/records/unit_record_source.h"

#include "recio/records/units.h"

std::string_view unit_record_source::next_record(bool free_form) { return get_record(unit_, free_form); }

std::string_view unit_record_source::next_record_or_fail(bool free_form, int failure_at_end) {
    return get_record(unit_, free_form, static_cast<std::uint16_t>(failure_at_end));
}

void unit_record_source::fail(int number) { fail_unit(unit_, static_cast<std::uint16_t>(number)); }

std::string_view unit_record_source::rest_as_block() { return map_unread_input(unit_); }

void unit_record_source::take_block(std::size_t bytes) { take_unread_input(unit_, bytes); }
