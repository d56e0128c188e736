// The traceback that ends every error and severe report.
#pragma once

#include <cstdint>

#include "recio/failure/report_text.h"

// Appends the header and one line per active frame of the calling thread,
// innermost first, cut off where `out` is full. With `start_pc` not 0 (a
// processor exception) the list begins at the frame executing that address.
// Only one traceback is made at a time in the process: a call made while
// another is in progress, on any thread, appends nothing.
void write_traceback(text_buffer& out, std::uintptr_t start_pc);
