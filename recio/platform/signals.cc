#include "recio/platform/signals.h"

#include <pthread.h>
#include <time.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstddef>
#include <initializer_list>

#include "recio/platform/mapped_file.h"
#include "recio/platform/program_thread.h"
#include "recio/platform/terminal.h"

namespace {

void (*console_handler)(console_event) = nullptr;
void (*exception_handler)(const processor_exception&) = nullptr;

// The signals taken by the event thread: chosen once, before it starts.
sigset_t console_signals;

// A blocked signal is kept pending even when its action is to ignore it, and
// sigwait would take it: a signal ignored at start is left out of the set.
void choose_console_signals() {
    sigemptyset(&console_signals);
    for (const int signal : {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGTSTP, SIGCONT}) {
        struct sigaction current{};
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
        sigaddset(&console_signals, signal);
    }
}

// Ctrl-Z: the job stops as it would without the event thread, but the
// terminal gets the user's settings first, so the shell that takes it over
// has its echo and line editing. SIGTSTP keeps its default action and is
// blocked in every thread: let through here, it stops the whole process,
// and the call returns once the job is continued. A job whose process group
// has no shell to come back to (an orphaned group) is not stopped at all;
// either way key mode is taken again when the terminal is the job's.
void stop_the_job() {
    suspend_key_mode();
    sigset_t only_stop;
    sigemptyset(&only_stop);
    sigaddset(&only_stop, SIGTSTP);
    kill(getpid(), SIGTSTP);
    pthread_sigmask(SIG_UNBLOCK, &only_stop, nullptr);
    pthread_sigmask(SIG_BLOCK, &only_stop, nullptr);
    resume_key_mode();
}

void wait_for_console_events(void*) {
    for (;;) {
        int signal = 0;
        if (sigwait(&console_signals, &signal) != 0) continue;
        switch (signal) {
            case SIGINT: console_handler(console_event::control_c); break;
            case SIGQUIT: console_handler(console_event::control_break); break;
            case SIGHUP: console_handler(console_event::window_close); break;
            case SIGTERM: console_handler(console_event::terminate); break;
            case SIGTSTP: stop_the_job(); break;
            // Continued (`fg`, `bg`, or after any stop): the key wait, if it
            // was on, takes its mode again once the job has the terminal.
            case SIGCONT: resume_key_mode(); break;
            default: break;
        }
    }
}

// The event thread formats a report and walks its own stack: a small stack is
// plenty, and a process under a tight address-space limit can still start it.
constexpr std::size_t event_thread_stack_size = 256 * 1024;

// A fault this close below the stack pointer (or just above it) is the stack
// running into its limit: a call pushing its return address, or a frame's
// locals reaching past the end.
constexpr std::uintptr_t stack_reach_below = 1u << 20;
constexpr std::uintptr_t stack_reach_above = 4096;

exception_kind kind_of_exception(const processor_exception& e) {
    switch (e.signal) {
        case SIGSEGV: return e.stack_overflow ? exception_kind::stack_overflow : exception_kind::memory_fault;
        case SIGBUS: return exception_kind::misaligned;
        case SIGTRAP: return exception_kind::breakpoint;
        case SIGILL: return exception_kind::illegal_instruction;
        case SIGFPE:
            if (e.code == FPE_INTDIV) return exception_kind::integer_divide;
            if (e.code == FPE_INTOVF) return exception_kind::integer_overflow;
            return exception_kind::other;
        default: return exception_kind::other;
    }
}

void on_exception_signal(int signal, siginfo_t* info, void* context) {
    const auto* uc = static_cast<const ucontext_t*>(context);
    processor_exception e;
    e.signal = signal;
    e.code = info->si_code;
    e.fault_address = reinterpret_cast<std::uintptr_t>(info->si_addr);
#if defined(__x86_64__)
    e.pc = static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
    const auto sp = static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
    // A call keeps its return address in a register here: the fault is a
    // frame's store below or just above the stack pointer, as on x86-64.
    e.pc = static_cast<std::uintptr_t>(uc->uc_mcontext.pc);
    const auto sp = static_cast<std::uintptr_t>(uc->uc_mcontext.sp);
#else
#error "the interrupted context's program counter and stack pointer: add this processor's registers"
#endif
    e.stack_overflow = signal == SIGSEGV && e.fault_address + stack_reach_below >= sp &&
                       e.fault_address < sp + stack_reach_above;
    e.mapped_file_cut = signal == SIGBUS && in_mapped_file(e.fault_address);
    e.kind = kind_of_exception(e);
    exception_handler(e);
}

}  // namespace

bool start_console_event_thread(void (*handler)(console_event)) {
    console_handler = handler;
    choose_console_signals();
    if (pthread_sigmask(SIG_BLOCK, &console_signals, nullptr) != 0) return false;
    const bool started =
        start_program_thread(wait_for_console_events, nullptr, event_thread_stack_size, true).started;
    if (!started) pthread_sigmask(SIG_UNBLOCK, &console_signals, nullptr);
    return started;
}

void install_exception_handlers(void (*handler)(const processor_exception&)) {
    exception_handler = handler;
    use_alternate_signal_stack();
    struct sigaction action{};
    action.sa_sigaction = on_exception_signal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGSEGV, SIGBUS, SIGTRAP, SIGILL, SIGFPE}) sigaction(signal, &action, nullptr);
}

void sleep_milliseconds(int milliseconds) {
    timespec pause_for{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    nanosleep(&pause_for, nullptr);
}

void wait_for_process_end() {
    for (;;) pause();
}
