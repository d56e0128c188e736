// A request to stop a long computation before its end, made from beside it
// (a caller that watches for the user's interruption while the work runs on
// a thread of its own), and the points where the work looks for one.
//
// The long loops (a list's methods, a series' stream of terms, its runs)
// call stop_point() once a stretch of work: a relaxed load of one flag and a
// branch that is never taken, between blocks of thousands of terms, which
// costs nothing measurable. When a stop has been requested, stop_point()
// throws work_stopped: the work unwinds from wherever it stands, every
// thread of it (run_side_by_side hands a piece's exception on to its
// caller), and its results are never formed. The command line never
// requests a stop, so its runs never see the exception.
#pragma once

#include <atomic>
#include <cstdint>

// What stop_point() throws once a stop is requested.
struct work_stopped {};

namespace stop_request_detail {
inline std::atomic<bool> requested{false};
}  // namespace stop_request_detail

// Asks the work under way to stop at its next stop point.
inline void request_stop() { stop_request_detail::requested.store(true, std::memory_order_relaxed); }

// Clears the request before new work begins.
inline void clear_stop_request() { stop_request_detail::requested.store(false, std::memory_order_relaxed); }

inline bool stop_requested() { return stop_request_detail::requested.load(std::memory_order_relaxed); }

// Throws work_stopped when a stop is requested.
inline void stop_point() {
    if (stop_requested()) [[unlikely]]
        throw work_stopped{};
}

// The most terms a loop takes between two stop points: about a millisecond
// of the slowest method per term (a binary16 list, some 30 ns a term and
// method), so a stop is seen well within a second on any path.
inline constexpr std::int64_t stop_stretch_terms = std::int64_t{1} << 16;

// Calls body(begin, count) for consecutive stretches of at most
// stop_stretch_terms of the range [0, n), with a stop point before each.
template <class Body>
void in_stretches(std::int64_t n, Body&& body) {
    for (std::int64_t done = 0; done < n;) {
        stop_point();
        const std::int64_t count = n - done < stop_stretch_terms ? n - done : stop_stretch_terms;
        body(done, count);
        done += count;
    }
}
