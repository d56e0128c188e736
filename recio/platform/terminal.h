// The controlling terminal: the calls behind the final key wait.
#pragma once

// The controlling terminal (/dev/tty), opened once on the first call and
// kept above the standard descriptors; -1 when the process has none.
int controlling_terminal();

// True when the process group of this run owns the terminal: a background
// job may neither change its settings (it would be stopped) nor read from it.
bool terminal_in_foreground(int fd);

// Non-canonical mode without echo, so a single typed byte (also one typed
// earlier and still pending) can be seen; signal keys keep their meaning.
// Registers, once, the restore that runs on every way out of the process.
// False when the settings could not be changed.
bool enter_key_mode(int fd);

// Gives the terminal back the settings enter_key_mode found. Safe to call
// more than once and from a signal handler (only tcsetattr).
void restore_terminal();

// True when a byte can be read from fd (or it hung up) within timeout_ms
// milliseconds; -1 waits without limit, 0 only looks.
bool terminal_byte_pending(int fd, int timeout_ms);
