// The program's second thread, for work side by side.
#include "base/side_by_side.h"
#include "recio/platform/program_thread.h"

namespace {

// The work beside the main thread runs the same code as the main thread
// does: it gets the stack a main thread usually has, whatever the stack
// limit says.
constexpr std::size_t second_thread_stack_size = 8u << 20;

}  // namespace

void run_side_by_side(void (*first)(void*), void* first_context, void (*second)(void*), void* second_context,
                      bool use_thread) {
    // No thread to be had: both run here.
    const program_thread other =
        use_thread ? start_program_thread(second, second_context, second_thread_stack_size, false) : program_thread{};
    first(first_context);
    if (other.started) {
        join_program_thread(other);
    } else {
        second(second_context);
    }
}
