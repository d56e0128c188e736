// The threads the program starts: the one place that creates them.
#pragma once

#include <pthread.h>

#include <cstddef>

// Each thread gets the stack size asked for here, never the one the stack
// limit would give it (a limit of a few KiB made the threads' stacks that
// small), and an alternate signal stack of its own, so that a stack
// overflow on it is reported as on the main thread (sigaltstack is per
// thread). The alternate stack is released when the body returns.
struct program_thread {
    pthread_t id{};
    bool started = false;
};

// Starts body(context) on a new thread, joinable unless `detached`. The
// thread has `stack_size` bytes of stack (rounded up to what the system
// takes). `started` is false when no thread could be had.
program_thread start_program_thread(void (*body)(void*), void* context, std::size_t stack_size, bool detached);

// Waits for a joinable thread that was started.
void join_program_thread(const program_thread& thread);

// Maps an alternate signal stack for the calling thread and makes it the
// thread's (false when no memory for it could be had: faults are then
// handled on the thread's own stack, a stack overflow is not reported).
bool use_alternate_signal_stack();
// Undoes use_alternate_signal_stack for the calling thread.
void release_alternate_signal_stack();
