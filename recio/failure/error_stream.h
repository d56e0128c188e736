// The error stream: descriptor 2, unbuffered, where every LF goes out as
// CR LF. Failure reports are its only users. A failed write is not noticed:
// a process without an error stream loses its report silently.
#pragma once

#include <string_view>

void write_error_stream(std::string_view text);

// Writes `text` as it stands, without turning LF into CR LF.
void write_error_raw(std::string_view text);
