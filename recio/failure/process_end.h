// The one way out of the process. The normal end, a severe report and a
// console event each claim the end of the process before they write
// anything; the first claim wins and every other claimant waits for the
// winner's exit, so a report is always followed by its own exit status.
#pragma once

// Returns when the calling thread owns the end of the process (at once when
// it already does). A thread that comes second waits here until the process
// has ended. Before returning, the owner waits for a record that another
// thread is writing to a file: an event never leaves part of a record.
void claim_process_end();

// For a console event: as claim_process_end, but when another thread owns
// the end with a report that has stood still in a write to standard error
// for a whole moment (standard error is a full pipe nobody reads, a
// terminal stopped with Ctrl-S), the event takes the end over and false
// comes back: the caller ends the process at once with its own status and
// writes nothing to standard error (it would stand still too). What the
// report got written stays. A report that moves on, however slowly, and
// every other owner of the end are waited for, as by claim_process_end.
bool claim_process_end_for_event();

// Bracket one write of a report to standard error, for the above.
void begin_report_write();
void end_report_write();

// Bracket the writing of one record to a file (and the cut that may come
// with it). A thread that begins a record after another thread has claimed
// the end waits for the end instead of writing. Nothing in between may
// report: end the bracket first.
void begin_record_write();
void end_record_write();
