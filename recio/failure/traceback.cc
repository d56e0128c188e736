#include "recio/failure/traceback.h"

#include <atomic>
#include <cstddef>

#include "recio/platform/unwind.h"

namespace {

std::atomic_flag traceback_in_progress = ATOMIC_FLAG_INIT;

// A full report buffer holds fewer frame lines than this, so a walk that
// fills it is never the reason a traceback is short.
constexpr std::size_t max_frames = 256;

// Frame addresses live here rather than on the stack: the walk may run on the
// small alternate stack of a stack-overflow handler. Guarded by the flag above.
std::uintptr_t frame_pcs[max_frames];

std::size_t first_frame(const frame_walk& walk, std::uintptr_t start_pc) {
    if (start_pc == 0) return 0;
    for (std::size_t i = 0; i < walk.count; ++i) {
        if (walk.pcs[i] == start_pc) return i;
    }
    return 0;  // the faulting frame was not found: show the whole walk
}

}  // namespace

void write_traceback(text_buffer& out, std::uintptr_t start_pc) {
    if (traceback_in_progress.test_and_set(std::memory_order_acquire)) return;

    append_traceback_header(out);
    frame_walk walk{frame_pcs, max_frames};
    const bool started = walk_stack(walk);
    for (std::size_t i = first_frame(walk, start_pc); i < walk.count && !out.full(); ++i) {
        const frame_module module = module_of(walk.pcs[i]);
        if (module.image.empty()) {
            append_traceback_frame(out, "Unknown", walk.pcs[i]);
        } else {
            append_traceback_frame(out, module.image, walk.pcs[i] - module.base);
        }
    }
    if (!started || !walk.reached_end) out.append(abnormal_end_text);

    traceback_in_progress.clear(std::memory_order_release);
}
