// Reports of processor exceptions raised while the program runs.
#pragma once

#include <cstdint>

#include "recio/platform/signals.h"

// The catalogue number of a processor exception.
std::uint16_t exception_number(const processor_exception& e);

// Writes the report of `e`, its traceback beginning at the faulting
// instruction, and ends the process with the report's number.
[[noreturn]] void report_exception(const processor_exception& e);
