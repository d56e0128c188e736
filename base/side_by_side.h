// Two independent pieces of work at once: one on this thread, one beside it.
// Every layer may run work this way; only the platform layer starts threads
// (recio/platform/second_thread.cc holds the one definition).
#pragma once

#include <type_traits>

// Runs first(first_context) here while second(second_context) runs on a
// thread of its own, and returns when both are done. Without `use_thread`,
// or when no thread can be started, runs first and then second here: the
// results are the same, only later. Neither may throw.
void run_side_by_side(void (*first)(void*), void* first_context, void (*second)(void*), void* second_context,
                      bool use_thread);

template <class First, class Second>
void run_side_by_side(First&& first, Second&& second, bool use_thread) {
    using first_type = std::remove_reference_t<First>;
    using second_type = std::remove_reference_t<Second>;
    run_side_by_side([](void* f) { (*static_cast<first_type*>(f))(); },
                     const_cast<void*>(static_cast<const void*>(&first)),
                     [](void* s) { (*static_cast<second_type*>(s))(); },
                     const_cast<void*>(static_cast<const void*>(&second)), use_thread);
}
