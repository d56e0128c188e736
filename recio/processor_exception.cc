/*
 * Maps a signal and its details to a message number, then records the address and reports the
 * failure under that number.
 */
#include "recio/processor_exception.h"

#include <csignal>

#include "recio/failure_report.h"
#include "recio/message_catalogue.h"

std::uint16_t exception_number(const processor_exception& e) {
    switch (e.signal) {
        case SIGSEGV: return e.stack_overflow ? msg::stack_overflow : msg::access_violation;
        case SIGBUS: return msg::misalignment;
        case SIGTRAP: return msg::breakpoint;
        case SIGILL: return msg::illegal_instruction;
        case SIGFPE:
            // Only these two codes have numbers of their own; a floating-point cause such as
            // FPE_FLTDIV comes out as other_exception.
            if (e.code == FPE_INTDIV) return msg::integer_divide_by_zero;
            if (e.code == FPE_INTOVF) return msg::integer_overflow;
            return msg::other_exception;
        default: return msg::other_exception;
    }
}

void report_exception(const processor_exception& e) {
    set_exception_address(e.pc);
    // The unlisted kinds show the signal number as their code.
    report_severe(exception_number(e), {0, {}, e.signal});
}
