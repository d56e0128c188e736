// sumerr: the process entry. The program takes no arguments: the data file
// named at the prompt says what to compute.
#include "recio/failure/failure_handling.h"
#include "recio/failure/failure_report.h"
#include "session/run_session.h"

int main() {
    init_failure_handling();
    run_session();
    finish_run();
}
