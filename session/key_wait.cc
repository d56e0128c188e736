#include "session/key_wait.h"

#include "recio/failure/console_control.h"
#include "recio/platform/files.h"
#include "recio/platform/terminal.h"

namespace {

// The terminal a person typed the file name on, or -1. With standard input
// from a pipe or a file (a script, `echo f.dat | sumerr`) nobody is there to
// press a key, even when the run has a controlling terminal.
int terminal_of_the_user() {
    if (kind_of(standard_input_fd) != file_kind::terminal) return -1;
    const int fd = controlling_terminal();
    return fd >= 0 && terminal_in_foreground(fd) ? fd : -1;
}

}  // namespace

bool key_available() {
    const int fd = terminal_of_the_user();
    return fd >= 0 && look_at_terminal(fd, 0) == terminal_input::byte;
}

void wait_for_key() {
    const int fd = terminal_of_the_user();
    if (fd < 0) return;
    // Without key mode (the settings could not be changed) there is no wait,
    // only a look whether the terminal is still there.
    const bool key_mode = enter_key_mode(fd);
    // The window closed before or during the wait: that is how the run ends,
    // never as if a key had been pressed.
    if (look_at_terminal(fd, key_mode ? -1 : 0) == terminal_input::hung_up) {
        on_console_control(console_event::window_close);
    }
    if (!key_mode) return;
    // The key, and whatever else was typed during the run, stays with this
    // run: it must not reach the shell (an end-of-file key would close it).
    discard_typed_input(fd);
    restore_terminal();
}
