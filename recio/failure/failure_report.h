// Numbered failure reports on the error stream and the ways the process ends.
#pragma once

#include <cstdint>
#include <string_view>

#include "recio/failure/report_text.h"

// Writes the report of catalogue entry `number`: the message line, then the
// traceback for errors and severe failures. A severe failure ends the
// process with `number` as its status; anything milder returns.
void report_failure(std::uint16_t number, const failure_values& values = {});

// report_failure for a number known to be severe.
[[noreturn]] void report_severe(std::uint16_t number, const failure_values& values = {});

// The report of a failed record statement on unit `unit`. `name` is the name
// kept for the unit (nullptr when it has none); a non-zero `system_error`
// (an errno value) first gets a line with the system's text for it.
[[noreturn]] void report_io_failure(std::uint16_t number, std::int32_t unit, const char* name,
                                    int system_error);

// The report of a statement that failed on its input or its memory: a
// failed array (179, 41) and every report_io_failure. The same report as
// report_severe, preceded by the program's preface (set_failure_preface).
[[noreturn]] void report_statement_failure(std::uint16_t number, const failure_values& values = {});

// Registers what the program writes on standard error before the report of
// a failed statement (its own account of the input it was reading); nullptr
// takes it back. It runs at most once, on the thread that owns the end of the
// process, before the report's first byte (and before its system-text line);
// never for a processor exception, a console event or a report_severe.
void set_failure_preface(void (*preface)(std::uint16_t number));

// Claims the end of the process (claim_process_end), closes all units and
// exits with `status`. A thread that another thread's claim came before waits
// for that end instead.
[[noreturn]] void end_process(int status);

// The normal end after the session: closes all units, exit status 0.
[[noreturn]] void finish_run();

// What a traceback needs, prepared at start-up; without it reports carry none.
void create_report_context();

// Makes the traceback of the next report begin at the faulting instruction
// `pc` of a processor exception.
void set_exception_address(std::uintptr_t pc);

// Registers how every unit is closed when the process ends (the record
// layer does, when its first unit connects).
void set_unit_closer(void (*close_units)());
