// Running two independent pieces of work at once.
#pragma once

#include <optional>
#include <system_error>
#include <thread>

// Runs `second` on a thread of its own while `first` runs here, and returns
// when both are done. Without `use_threads`, or when no thread can be
// started, runs first and then second here: the results are the same, only
// later. Neither may throw.
template <class First, class Second>
void run_side_by_side(First&& first, Second&& second, bool use_threads) {
    std::optional<std::thread> other;
    if (use_threads) {
        try {
            other.emplace(second);
        } catch (const std::system_error&) {
            // No thread to be had: both run here.
        }
    }
    first();
    if (other) {
        other->join();
    } else {
        second();
    }
}
