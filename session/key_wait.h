// The final wait for a key on the controlling terminal.
#pragma once

// True when a person at the controlling terminal has typed a byte that has
// not been read yet. False when standard input is not a terminal (the name
// came from a pipe or a file) or there is no controlling terminal. Opens
// /dev/tty once, on the first call; never reads or removes the byte.
bool key_available();

// Waits until key_available() would say true, blocking (never spinning), then
// discards what was typed, so that no key of the run reaches the shell
// afterwards. Returns at once when nobody can press a key: standard input is
// not a terminal, there is no controlling terminal, or the run is a
// background job. The terminal hanging up during the wait is the window-close
// event. The terminal's settings are restored on return and on every other
// way out of the process: a normal end, a failure report, a control event,
// SIGTERM.
void wait_for_key();
