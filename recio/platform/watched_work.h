// Work on a thread of its own while the calling thread watches over it: the
// way a caller that must stay responsive (to the user's interruption) runs a
// long computation.
#pragma once

// Runs work(work_context) on a new thread and, until it returns, calls
// watch(watch_context) on this thread about every `interval_ms`
// milliseconds; returns once the work has returned (at once when it does,
// never after a whole interval). The watch may ask the work to stop
// (base/stop_request.h); the work itself must return either way, and may
// not throw. When no thread can be had, the work runs here and the watch is
// not called.
void run_watched(void (*work)(void*), void* work_context, void (*watch)(void*), void* watch_context,
                 int interval_ms);
