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

// A report's write to standard error: whether one is under way, and a count
// of those that ended, which tells a report that moves from one that stands.
std::atomic<bool> report_writing{false};
std::atomic<unsigned long> report_writes_done{0};

// How long a report's write may stand still before a console event ends the
// process over it: long enough for any reader that reads at all, short
// enough to feel like an answer to Ctrl-C.
constexpr int report_stall_milliseconds = 1000;

thread_local bool owns_end = false;
// This thread is inside a record write: when it claims the end itself (its
// write failed, or it faulted there), there is nobody to wait for.
thread_local bool writes_record = false;

// The calling thread owns the end; it waits for a record that another
// thread is writing to a file.
void take_end() {
    owns_end = true;
    if (writes_record) return;
    while (record_in_flight.load()) record_in_flight.wait(true);
}

}  // namespace

void claim_process_end() {
    if (owns_end) return;
    if (ending.exchange(true)) wait_for_process_end();
    take_end();
}

bool claim_process_end_for_event() {
    if (owns_end) return true;
    if (!ending.exchange(true)) {
        take_end();
        return true;
    }
    // The owner ends the process, unless it is a report standing still in a
    // write: then no write ended during a whole moment while one was under
    // way. The owner never gives the end back, so this waits for good
    // otherwise, as claim_process_end does.
    unsigned long seen = report_writes_done.load();
    for (;;) {
        sleep_milliseconds(report_stall_milliseconds);
        const unsigned long done = report_writes_done.load();
        if (report_writing.load() && done == seen) break;
        seen = done;
    }
    owns_end = true;
    return false;
}

void begin_report_write() { report_writing.store(true); }

void end_report_write() {
    report_writes_done.fetch_add(1);
    report_writing.store(false);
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
