/*
 * Copies the start of one record into a fixed field and fills the rest with blanks, adding no
 * terminator.
 */
#include "recio/input/fixed_text_reader.h"

#include <cstring>
#include <string_view>

void read_fixed_text(record_source& source, char* item, std::size_t length) {
    const std::string_view record = source.next_record(false);
    const std::size_t n = record.size() < length ? record.size() : length;
    if (n != 0) std::memcpy(item, record.data(), n);
    std::memset(item + n, ' ', length - n);
}
