// Independent pieces of work spread over workers side by side (the
// side-by-side facility, base/side_by_side.h, nested: each worker starts the
// next). Threads take the same steps as one thread would, only more at once.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "base/processor_features.h"
#include "base/side_by_side.h"
#include "base/stop_request.h"

namespace work_pool_detail {

template <class Work>
void spread(const Work& work, std::int64_t workers) {
    if (workers <= 1) {
        work();
        return;
    }
    run_side_by_side([&work] { work(); }, [&work, workers] { spread(work, workers - 1); }, true);
}

}  // namespace work_pool_detail

// Runs `work` on `workers` threads at once (this one among them) and returns
// when every one has returned; `work` shares out what is to be done itself.
template <class Work>
void run_on_workers(std::int64_t workers, const Work& work) {
    work_pool_detail::spread(work, workers);
}

// Runs task(0) .. task(count - 1), each exactly once, on up to `workers`
// threads (this one among them), and returns when all are done. Each task
// must write only results of its own: then what they give never depends on
// how many workers there are or which of them takes which task. A task may
// throw only at a stop point (base/stop_request.h): the others then stop at
// theirs, and the exception comes out here.
template <class Task>
void run_tasks(std::int64_t count, const Task& task, std::int64_t workers = processors_available()) {
    std::atomic<std::int64_t> next{0};
    const auto work = [&next, &task, count] {
        for (std::int64_t i = next.fetch_add(1, std::memory_order_relaxed); i < count;
             i = next.fetch_add(1, std::memory_order_relaxed)) {
            stop_point();
            task(i);
        }
    };
    run_on_workers(std::min(workers, count), work);
}
