/*
 * Sorts the command line into one of four requests and supplies the two answers that need no data
 * file. main switches on the request: the help and version texts go through print_answer, whose
 * result becomes the exit status, while the other two requests start a run. A command line that
 * fits no case is not reported as an error but treated as a plain run.
 */
#include "session/command_line.h"

#include <string>

#include "base/exit_status.h"
#include "recio/platform/files.h"

// The project's version, given by the build (CMake's project version).
#ifndef SUMERR_VERSION
#error "SUMERR_VERSION must be defined by the build"
#endif

command_request read_command_line(int argc, const char* const* argv) {
    // argc counts the program's name, so 2 means one argument. This test must come before argv[1]
    // is read: with fewer arguments there is no string there to view.
    if (argc != 2) return command_request::run_session;
    const std::string_view argument = argv[1];
    if (argument == "--help") return command_request::show_help;
    if (argument == "--version") return command_request::show_version;
    // An empty argument has no leading '-' and so counts as a file name; a lone "-" or a misspelt
    // option such as "--hlp" falls through to run_session.
    if (!argument.starts_with('-')) return command_request::run_named_file;
    return command_request::run_session;
}

std::string_view help_text() {
    return "Usage: sumerr\n"
           "       sumerr FILE\n"
           "       sumerr --help | --version\n"
           "\n"
           "Shows how rounding error builds up when binary32 values are summed: the\n"
           "ordinary sum, a compensated sum with its correction, and the exact sum.\n"
           "\n"
           "sumerr FILE uses FILE as the data file, its name taken as written, with no\n"
           "prompt and no wait for a key at the end; FILE is always a file (con.dat,\n"
           "err and user too: the console names mean the console at the prompt only).\n"
           "Without arguments sumerr asks for the name at the prompt (quote a name\n"
           "that holds a slash or a blank) and waits for a key at the end. It reads\n"
           "its instructions from the data file and writes the results into the same\n"
           "file, replacing everything after the last line it read; the data file\n"
           "must be a regular file. The first line chooses the mode: Arm, ARM or arm\n"
           "for the harmonic series, Alt, ALT or alt for the alternating harmonic\n"
           "series, anything else for a list of values.\n"
           "The second line holds the count and the trace flag (T or F); the values of\n"
           "a list follow on the next lines.\n"
           "\n"
           "  --help     show this text and exit\n"
           "  --version  show the version and exit\n"
           "\n"
           "Exit status: 0 when the run completed; otherwise the number of the failure\n"
           "report written on standard error; 130, 1 or 2 after Ctrl-C, Ctrl-\\ or a\n"
           "hang-up; 143 after SIGTERM.\n"
           "\n"
           "Manual: man sumerr\n";
}

std::string version_text() { return std::string("sumerr ") + SUMERR_VERSION + "\n"; }

int print_answer(std::string_view text) {
    // A reader that has gone (`sumerr --help | head -0`) is a failed write,
    // status 1, as for any other output that cannot be written.
    ignore_write_signals();
    int error = 0;
    // error matters only when write_all returns false; the report below turns it into words.
    if (write_all(standard_output_fd, text.data(), text.size(), error)) return exit_normal;
    char scratch[256];
    const std::string line = std::string("sumerr: standard output: ") + system_text(error, scratch, sizeof scratch) + "\n";
    // If standard error fails too, there is nowhere left to report it, so this second error is
    // dropped and the exit status alone carries the failure.
    int ignored = 0;
    write_all(standard_error_fd, line.data(), line.size(), ignored);
    return exit_answer_unwritten;
}
