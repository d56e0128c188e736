// Signals: the console control events and the processor exceptions. Every
// signal-handling call of the program is here.
#pragma once

#include <cstdint>

// The console control events as the program knows them, and SIGTERM, which
// ends the run the same way.
enum class console_event { control_c, control_break, window_close, terminate };

// Blocks the console signals (SIGINT for Ctrl-C, SIGQUIT for Ctrl-\ as
// Ctrl-Break, SIGHUP for the terminal going away, SIGTERM) in the calling
// thread, and so in every thread it starts later, and starts a thread that
// waits for them and hands each to `handler` there. A signal ignored when the
// process started (nohup's SIGHUP, SIGINT and SIGQUIT of a background job)
// stays ignored. Ctrl-Z (SIGTSTP) stops the job after giving the terminal
// the user's settings back (suspend_key_mode); SIGCONT takes key mode again
// (resume_key_mode). Call before any other thread exists. Returns false when the
// thread could not be started: the signals then keep their actions.
bool start_console_event_thread(void (*handler)(console_event));

// What a processor exception was, as far as the program tells them apart.
enum class exception_kind {
    memory_fault,         // SIGSEGV
    stack_overflow,       // SIGSEGV at the edge of the stack
    misaligned,           // SIGBUS
    breakpoint,           // SIGTRAP
    illegal_instruction,  // SIGILL
    integer_divide,       // SIGFPE from an integer division by zero
    integer_overflow,     // SIGFPE from an integer overflow
    other,                // any other arithmetic exception
};

// A processor exception as the handler saw it.
struct processor_exception {
    exception_kind kind = exception_kind::other;
    int signal = 0;                     // the signal number, the code of `other`
    int code = 0;                       // the signal's si_code
    std::uintptr_t fault_address = 0;   // for memory faults
    std::uintptr_t pc = 0;              // the faulting instruction
    bool stack_overflow = false;        // a memory fault at the edge of the stack
    // A bus error in a mapped file's pages: the file was cut short while it
    // was read (another process truncated it), the reading's failure.
    bool mapped_file_cut = false;
};

// Handles SIGSEGV, SIGBUS, SIGTRAP, SIGILL and SIGFPE on an alternate stack
// (so that a stack overflow can be reported) by calling `handler`, which must
// not return.
void install_exception_handlers(void (*handler)(const processor_exception&));

// Sleeps for `milliseconds` (signals taken by handlers may end it early).
void sleep_milliseconds(int milliseconds);

// Sleeps until the process ends: a thread that lost the race to end the
// process waits here for the winner's exit.
[[noreturn]] void wait_for_process_end();
