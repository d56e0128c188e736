// The final wait for a key on the controlling terminal.
#pragma once

// True when the controlling terminal holds a typed byte that has not been
// read yet. Opens /dev/tty once, on the first call; false when there is no
// controlling terminal. Never reads or removes the byte.
bool key_available();

// Waits until key_available() would say true, blocking (never spinning), and
// leaves the key unread. Returns at once when there is no controlling terminal
// (or the run is a background job), so a run from a script or a service ends
// by itself. The terminal's settings are restored on return and on every
// other way out of the process: a normal end, a failure report, a control
// event, SIGTERM.
void wait_for_key();
