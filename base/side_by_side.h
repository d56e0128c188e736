// Two independent pieces of work at once: one on this thread, one beside it.
// Every layer may run work this way; only the platform layer starts threads
// (recio/platform/second_thread.cc holds the one definition).
#pragma once

#include <exception>
#include <type_traits>

// Runs first(first_context) here while second(second_context) runs on a
// thread of its own, and returns when both are done. Without `use_thread`,
// or when no thread can be started, runs first and then second here: the
// results are the same, only later. Neither may throw.
void run_side_by_side(void (*first)(void*), void* first_context, void (*second)(void*), void* second_context,
                      bool use_thread);

// The same for any two callables, which may throw (a stop point's
// work_stopped, base/stop_request.h): each piece's exception is caught where
// it is thrown, so that both pieces always end and the thread is always
// joined, and the first piece's (else the second's) is thrown again here.
namespace side_by_side_detail {

// Runs work(), keeping what it throws in `failed`.
template <class Work>
void guarded(Work& work, std::exception_ptr& failed) {
    try {
        work();
    } catch (...) {
        failed = std::current_exception();
    }
}

}  // namespace side_by_side_detail

template <class First, class Second>
void run_side_by_side(First&& first, Second&& second, bool use_thread) {
    struct piece {
        std::remove_reference_t<First>* first;
        std::remove_reference_t<Second>* second;
        std::exception_ptr first_failed, second_failed;
    } p{&first, &second, nullptr, nullptr};
    run_side_by_side(
        [](void* c) {
            piece& q = *static_cast<piece*>(c);
            side_by_side_detail::guarded(*q.first, q.first_failed);
        },
        &p,
        [](void* c) {
            piece& q = *static_cast<piece*>(c);
            side_by_side_detail::guarded(*q.second, q.second_failed);
        },
        &p, use_thread);
    if (p.first_failed) std::rethrow_exception(p.first_failed);
    if (p.second_failed) std::rethrow_exception(p.second_failed);
}
