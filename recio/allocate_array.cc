#include "recio/allocate_array.h"

#include <limits>

#include "recio/failure_report.h"
#include "recio/message_catalogue.h"
#include "recio/platform_memory.h"

namespace {
// The array belongs to the run until the process ends; it stays reachable here.
void* volatile created_storage = nullptr;
}  // namespace

binary32* allocate_array(std::int32_t count) {
    const std::uint64_t bytes = static_cast<std::uint64_t>(count) * sizeof(binary32);
    if (count < 0 || bytes > std::numeric_limits<std::uint32_t>::max()) {
        report_severe(msg::array_size_overflow);
    }
    if (bytes == 0) return nullptr;
    void* storage = bytes < array_pages_threshold ? heap_zeroed(bytes) : map_pages(bytes);
    if (storage == nullptr) report_severe(msg::no_memory);
    created_storage = storage;
    return static_cast<binary32*>(storage);
}
