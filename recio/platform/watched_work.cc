#include "recio/platform/watched_work.h"

#include <pthread.h>
#include <time.h>

#include "recio/platform/program_thread.h"

namespace {

// The work's thread gets the stack a main thread usually has, as the
// program's second thread does.
constexpr std::size_t work_stack_size = 8u << 20;

struct watched {
    void (*work)(void*);
    void* context;
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t finished = PTHREAD_COND_INITIALIZER;
    bool done = false;
};

void run_work(void* w) {
    watched& state = *static_cast<watched*>(w);
    state.work(state.context);
    pthread_mutex_lock(&state.lock);
    state.done = true;
    pthread_cond_signal(&state.finished);
    pthread_mutex_unlock(&state.lock);
}

// The moment `ms` milliseconds from now, on the clock the wait uses.
timespec after_milliseconds(int ms) {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    t.tv_sec += ms / 1000;
    t.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
    if (t.tv_nsec >= 1000000000L) {
        t.tv_sec += 1;
        t.tv_nsec -= 1000000000L;
    }
    return t;
}

}  // namespace

void run_watched(void (*work)(void*), void* work_context, void (*watch)(void*), void* watch_context,
                 int interval_ms) {
    watched state;
    state.work = work;
    state.context = work_context;
    const program_thread thread = start_program_thread(run_work, &state, work_stack_size, false);
    if (!thread.started) {
        work(work_context);
        return;
    }
    pthread_mutex_lock(&state.lock);
    while (!state.done) {
        const timespec until = after_milliseconds(interval_ms);
        // A timeout, a spurious wake-up or the work's end: the watch runs
        // outside the lock, so the work's end is never kept waiting on it.
        if (pthread_cond_timedwait(&state.finished, &state.lock, &until) != 0 && !state.done) {
            pthread_mutex_unlock(&state.lock);
            watch(watch_context);
            pthread_mutex_lock(&state.lock);
        }
    }
    pthread_mutex_unlock(&state.lock);
    join_program_thread(thread);
    pthread_cond_destroy(&state.finished);
    pthread_mutex_destroy(&state.lock);
}
