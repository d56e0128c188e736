// Console control events on a real pseudo-terminal: the child is the
// terminal's session leader, the events are typed (Ctrl-C, Ctrl-\) or come
// from the terminal going away.
#include <gtest/gtest.h>

#include "support/results_text.h"
#include "support/temp_folder.h"
#include "support/terminal_child.h"
#include "tests/recio/failure/report_shape.h"

namespace {

// Each case starts the probe on a fresh file, waits until its reads and writes are done, delivers
// one event, then checks the report, the exit status and the file left behind.
TEST(ConsoleControl, EventsReportAndEndWithTheirStatus) {
    struct event_case {
        const char* name;
        const char* typed;  // nullptr: the terminal goes away
        int status;
    };
    const event_case cases[] = {
        {"control-C", "\x03", 130},
        {"control-BREAK", "\x1c", 1},
        {"window-CLOSE", nullptr, 2},
    };
    for (const event_case& c : cases) {
        SCOPED_TRACE(c.name);
        temp_folder dir;
        // The probe reads two of the three records before it writes, so "old" is the one its
        // output replaces.
        const std::string path = dir.write("data.txt", "control\n1 2\nold\n");
        child_setup setup;
        setup.args = {test_program("failure_probe"), "init", "open", path, "read", "1", "fixed", "read", "1", "free",
                      "write", "1", "header", "write", "1", "empty", "ready"};
        setup.env = {sanitizer_env()};
        terminal_child child(setup, false);
        ASSERT_TRUE(child.started());
        // An event sent before this marker could end the child with its writes still to come, and
        // the file check below would fail.
        ASSERT_TRUE(child.wait_for("ready\n")) << child.seen();
        const std::size_t report_start = child.seen().find("ready\n") + 6;
        if (c.typed != nullptr) {
            child.type(c.typed);
        } else {
            child.hang_up();
        }
        const terminal_end end = child.finish();
        // After a hang-up there is no terminal left to show a report, so that case rests on status
        // and file alone.
        if (c.typed != nullptr) {
            expect_report(child.seen().substr(report_start),
                          {std::string("kavlib: error (200): program aborting due to ") + c.name + " event\r\r\n"});
        }
        EXPECT_FALSE(end.timed_out);
        EXPECT_EQ(end.exit_status, c.status);
        // Checked for all three events: the records already read keep their bare \n, and both
        // writes must have reached the file.
        EXPECT_EQ(dir.read("data.txt"),
                  "control\n1 2\n" + list_results_head + " \r\n");
    }
}

}  // namespace
