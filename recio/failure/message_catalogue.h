// The fixed table of numbered messages every report is made from.
#pragma once

#include <cstdint>

#include "base/failure_number.h"

enum class severity : std::uint8_t { plain = 0, info = 1, warning = 2, error = 3, severe = 4 };

struct message_entry {
    std::uint16_t number;
    severity level;
    // printf-style template: %d the unit number, %s the file name (or the
    // event name), %lx and %ld an exception code.
    const char* text;
};

// The entry for `number`, or nullptr when the catalogue has none.
const message_entry* find_message(std::uint16_t number);

// The prefix template of a severity ("kavlib: severe (%i): ", ...).
const char* severity_prefix(severity level);
