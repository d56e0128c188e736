// The program's second thread: the one place that starts a thread.
#include <optional>
#include <system_error>
#include <thread>

#include "base/side_by_side.h"

void run_side_by_side(void (*first)(void*), void* first_context, void (*second)(void*), void* second_context,
                      bool use_thread) {
    std::optional<std::thread> other;
    if (use_thread) {
        try {
            other.emplace(second, second_context);
        } catch (const std::system_error&) {
            // No thread to be had: both run here.
        }
    }
    first(first_context);
    if (other) {
        other->join();
    } else {
        second(second_context);
    }
}
