/*
 * Writes the message as one line to standard error, then ends the process with exit_usage whatever
 * became of the write.
 */
#include "compare/usage_failure.h"

#include "base/exit_status.h"
#include "recio/failure/failure_report.h"
#include "recio/platform/files.h"

void usage_failure(const std::string& message) {
    const std::string line = "sumerr-compare: " + message + " (sumerr-compare --help shows the usage)\n";
    int ignored = 0;
    write_all(standard_error_fd, line.data(), line.size(), ignored);
    end_process(exit_usage);
}
