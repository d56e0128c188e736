// Reports of processor exceptions raised while the program runs.
#pragma once

#include <cstdint>

#include "recio/platform/signals.h"

// The catalogue number of a processor exception.
std::uint16_t exception_number(const processor_exception& e);

// Writes the report of `e`, its traceback beginning at the faulting
// instruction, and ends the process with the report's number.
[[noreturn]] void report_exception(const processor_exception& e);

// Who reads a mapped file reports its loss: a bus error in a mapped file's
// pages (the file cut short by another process) is the reading's failure,
// reported as reading the same file record by record would end, by
// `handler`, which must not return. Without one, it is the bus error's report.
void set_mapped_file_cut_handler(void (*handler)());
