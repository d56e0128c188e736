/*
 * Starts threads through one entry function, which sets up an alternate signal stack, runs the
 * body and then releases that stack. The body and its context travel in a heap record that passes
 * to the new thread. The alternate stack is tracked per thread, so it must be set up and released
 * on the thread that uses it.
 */
#include "recio/platform/program_thread.h"

#include <signal.h>

#include <limits.h>
#include <new>

#include "recio/platform/memory.h"

namespace {

// Room for a report and its traceback: the fault handler formats text and
// walks the stack from here.
constexpr std::size_t alternate_stack_size = 256 * 1024;

thread_local void* alternate_stack = nullptr;

struct thread_start {
    void (*body)(void*);
    void* context;
};

void* run_thread(void* start) {
    // Copied and freed before the body runs, so a body that never returns leaves no record behind.
    const thread_start s = *static_cast<thread_start*>(start);
    delete static_cast<thread_start*>(start);
    use_alternate_signal_stack();
    s.body(s.context);
    release_alternate_signal_stack();
    return nullptr;
}

}  // namespace

bool use_alternate_signal_stack() {
    if (alternate_stack != nullptr) return true;
    void* area = map_pages(alternate_stack_size);
    if (area == nullptr) return false;
    stack_t alternate{};
    alternate.ss_sp = area;
    alternate.ss_size = alternate_stack_size;
    if (sigaltstack(&alternate, nullptr) != 0) {
        unmap_pages(area, alternate_stack_size);
        return false;
    }
    alternate_stack = area;
    return true;
}

void release_alternate_signal_stack() {
    if (alternate_stack == nullptr) return;
    stack_t off{};
    // Switched off before the unmapping, or a later signal would be delivered onto pages that are
    // gone.
    off.ss_flags = SS_DISABLE;
    sigaltstack(&off, nullptr);
    unmap_pages(alternate_stack, alternate_stack_size);
    alternate_stack = nullptr;
}

program_thread start_program_thread(void (*body)(void*), void* context, std::size_t stack_size, bool detached) {
    program_thread thread;
    auto* start = new (std::nothrow) thread_start{body, context};
    if (start == nullptr) return thread;
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) {
        delete start;
        return thread;
    }
    // pthread_attr_setstacksize refuses a size below this minimum, which would leave the default
    // size in force.
    const auto least = static_cast<std::size_t>(PTHREAD_STACK_MIN);
    pthread_attr_setstacksize(&attributes, stack_size < least ? least : stack_size);
    if (detached) pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    thread.started = pthread_create(&thread.id, &attributes, run_thread, start) == 0;
    pthread_attr_destroy(&attributes);
    // Once the thread exists, run_thread owns the record.
    if (!thread.started) delete start;
    return thread;
}

void join_program_thread(const program_thread& thread) { pthread_join(thread.id, nullptr); }
