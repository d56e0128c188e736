#include "recio/failure/process_end.h"

#include <atomic>

#include "recio/platform/signals.h"

namespace {

// Set by the first claim. Together with `record_in_flight` it works as a
// handshake: a writer announces its record and then looks for a claim, a
// claimant announces its claim and then looks for a record. With sequentially
// consistent operations at least one of the two sees the other, so either the
// record is not begun or the claimant waits for its end.
std::atomic<bool> ending{false};
std::atomic<bool> record_in_flight{false};

thread_local bool owns_end = false;
// This thread is inside a record write: when it claims the end itself (its
// write failed, or it faulted there), there is nobody to wait for.
thread_local bool writes_record = false;

}  // namespace

void claim_process_end() {
    if (owns_end) return;
    if (ending.exchange(true)) wait_for_process_end();
    owns_end = true;
    if (writes_record) return;
    while (record_in_flight.load()) record_in_flight.wait(true);
}

void begin_record_write() {
    writes_record = true;
    record_in_flight.store(true);
    if (ending.load() && !owns_end) {
        end_record_write();
        wait_for_process_end();
    }
}

void end_record_write() {
    writes_record = false;
    record_in_flight.store(false);
    record_in_flight.notify_all();
}
