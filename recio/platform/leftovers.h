// What a run would leave behind if the process ended in the middle of its
// work: the temporary files it writes before renaming them into place, and
// the child program it waits for. Each is registered in the very step that
// makes it (and forgotten in the step that gives it its final name, or reaps
// it), with the registry held, so that an end of the process arriving at any
// moment on another thread (a console event) or on this one (a failure
// report) finds every one of them: end_leftovers removes the files and ends
// the child.
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <string>

// Creates a new file from `pattern`, whose last six characters are XXXXXX
// (as for mkostemp), for writing, closed on exec, and registers it; its name
// goes into `path`. Returns the descriptor, or -1 with errno set (ECANCELED
// when the process is ending: nothing is created then).
int create_temporary(const std::string& pattern, std::string& path);

// Removes a registered temporary file and forgets it.
void remove_temporary(const std::string& path);

// Runs `naming` with the registry held and forgets the temporary file `path`
// when it returns 0: `naming` gives the file its final name (a rename) or
// finds that it must not, returning an errno value or another nonzero code
// of the caller's. So the end of the process comes wholly before the
// naming (the file removed, never renamed: ECANCELED comes back) or wholly
// after it (the file in place, nothing to remove).
template <typename Naming>
int name_temporary(const std::string& path, Naming naming);

// Runs `start`, which starts a child, puts its process id into `pid` and
// returns 0, or returns an errno value, with the registry held, and
// registers the child. Returns what `start` returned; ECANCELED when the
// process is ending (nothing is started then).
template <typename Start>
int start_child(pid_t& pid, Start start);

// The registered child has ended (a wait that leaves it unreaped saw it):
// forgets it and reaps it, in one step with the registry held, so that its
// process id is never signalled once it may belong to another process.
// Returns the wait status. -1 when it was reaped already (the process is
// ending: end_leftovers did it).
int reap_child(pid_t pid);

// Kills the registered child (SIGKILL), as on the way out, but leaves it
// registered and unreaped: reap_child follows.
void kill_child(pid_t pid);

// On the way out of the process, on whichever thread ends it: ends the child
// (SIGKILL, then reaped) and removes every temporary file. From then on the
// registry stays held: another thread that comes to it waits there until
// the process has ended; the calling thread finds every later request
// refused (ECANCELED).
void end_leftovers();

// The registry's own steps, for the templates above.
bool hold_leftovers();  // false: the process is ending (the registry is held still)
void release_leftovers();
void forget_temporary(const std::string& path);
void register_child(pid_t pid);

template <typename Naming>
int name_temporary(const std::string& path, Naming naming) {
    if (!hold_leftovers()) return ECANCELED;
    const int result = naming();
    if (result == 0) forget_temporary(path);
    release_leftovers();
    return result;
}

template <typename Start>
int start_child(pid_t& pid, Start start) {
    if (!hold_leftovers()) return ECANCELED;
    const int result = start();
    if (result == 0) register_child(pid);
    release_leftovers();
    return result;
}
