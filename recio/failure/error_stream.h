// The error stream: descriptor 2, unbuffered, where every LF goes out as
// CR LF. Failure reports are its only users. A failed write is not noticed:
// a process without an error stream loses its report silently.
#pragma once

#include <string_view>

void write_error_stream(std::string_view text);

// Writes `text` as it stands, without turning LF into CR LF.
void write_error_raw(std::string_view text);

// A line left open on the error stream by a program that rewrites it in
// place (a progress line, without a line end): while it is open, the next
// report first ends it, so that the report begins a line of its own. Set
// and cleared by whoever writes the line, inside begin_record_write and
// end_record_write (process_end.h): a report that ends the process comes
// wholly before such a write or after it.
void set_error_line_open(bool open);

// Ends the line left open, if there is one.
void end_open_error_line();
