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
// False when the settings could not be changed, or once they were given back
// (the process is ending: key mode must not outlive it).
bool enter_key_mode(int fd);

// Gives the terminal back the settings enter_key_mode found, for good: key
// mode is not entered again. Safe to call more than once, from any thread and
// from a signal handler (only atomics, sched_yield and tcsetattr); a call
// that meets enter_key_mode half done waits for it to finish.
void restore_terminal();

// While the job is stopped (Ctrl-Z) the user's settings are in force: the
// shell that takes the terminal over needs its echo and line editing.
// suspend_key_mode gives them back when key mode is on; resume_key_mode,
// once the job goes on in the foreground, reads the settings then in force
// and enters key mode from them. Each does nothing in any other state; the
// event thread calls them.
void suspend_key_mode();
void resume_key_mode();

enum class terminal_input { byte, hung_up, nothing };

// What the terminal fd holds within timeout_ms milliseconds: a byte that can
// be read, or the news that it hung up (the window was closed); -1 waits
// without limit, 0 only looks. Reads nothing.
terminal_input look_at_terminal(int fd, int timeout_ms);

// Throws away what was typed and not read yet.
void discard_typed_input(int fd);
