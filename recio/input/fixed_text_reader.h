// The fixed-width text reader: one record read with a layout of a single
// text field of width L (80 for the control record).
#pragma once

#include <cstddef>

#include "recio/records/record_source.h"

// Fetches the next record (24 at the end of the input) and stores its first
// `length` characters as they stand, blank-padded when the record is
// shorter; the rest of the record is dropped.
void read_fixed_text(record_source& source, char* item, std::size_t length);
