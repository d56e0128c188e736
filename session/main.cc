// sumerr: the process entry. The data file, named at the prompt or as the
// only argument, says what to compute; the command line otherwise only
// answers --help and --version, asked alone, and is ignored.
#include "recio/failure/failure_handling.h"
#include "recio/failure/failure_report.h"
#include "session/command_line.h"
#include "session/run_session.h"

int main(int argc, char** argv) {
    switch (read_command_line(argc, argv)) {
    case command_request::show_help:
        return print_answer(help_text());
    case command_request::show_version:
        return print_answer(version_text());
    case command_request::run_session:
        break;
    case command_request::run_named_file:
        init_failure_handling();
        run_session_on(argv[1]);
        finish_run();
    }
    init_failure_handling();
    run_session();
    finish_run();
}
