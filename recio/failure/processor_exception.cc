/*
 * Ends the process over a processor exception: its kind picks the catalogue number, which also
 * becomes the exit status. A registered handler goes first when a mapped file was cut.
 */
#include "recio/failure/processor_exception.h"

#include <atomic>

#include "base/failure_number.h"
#include "recio/failure/failure_report.h"

std::uint16_t exception_number(const processor_exception& e) {
    switch (e.kind) {
        case exception_kind::memory_fault: return msg::access_violation;
        case exception_kind::stack_overflow: return msg::stack_overflow;
        case exception_kind::misaligned: return msg::misalignment;
        case exception_kind::breakpoint: return msg::breakpoint;
        case exception_kind::illegal_instruction: return msg::illegal_instruction;
        case exception_kind::integer_divide: return msg::integer_divide_by_zero;
        case exception_kind::integer_overflow: return msg::integer_overflow;
        case exception_kind::other: return msg::other_exception;
    }
    // Reached only when `kind` holds none of the values listed, since each case returns.
    return msg::other_exception;
}

namespace {

std::atomic<void (*)()> mapped_file_cut_handler{nullptr};

}  // namespace

void set_mapped_file_cut_handler(void (*handler)()) { mapped_file_cut_handler = handler; }

void report_exception(const processor_exception& e) {
    // Loaded once, so the pointer tested is the pointer called.
    void (*const cut)() = mapped_file_cut_handler.load();
    if (e.mapped_file_cut && cut != nullptr) cut();
    // Set before the report, because report_severe does not return.
    set_exception_address(e.pc);
    // The unlisted kinds show the signal number as their code.
    report_severe(exception_number(e), {0, {}, e.signal});
}
