#include "recio/failure/allocate_array.h"

#include "base/failure_number.h"
#include "recio/failure/failure_report.h"
#include "recio/platform/memory.h"

namespace {
// The array belongs to the run until the process ends; it stays reachable here.
void* volatile created_storage = nullptr;
}  // namespace

binary32* allocate_array(std::int64_t count) {
    // A count of 2^30 or more would need more than 32 bits of bytes; checking
    // the count first keeps the product from overflowing for any count.
    if (count < 0 || count > array_count_limit) {
        report_statement_failure(msg::array_size_overflow);
    }
    const std::uint64_t bytes = static_cast<std::uint64_t>(count) * sizeof(binary32);
    if (bytes == 0) return nullptr;
    void* storage = bytes < array_pages_threshold ? heap_zeroed(bytes) : map_pages(bytes);
    if (storage == nullptr) report_statement_failure(msg::no_memory);
    created_storage = storage;
    return static_cast<binary32*>(storage);
}
