// Files a companion program writes besides the data file (CSV, plots), and
// the checks that keep it off the data file.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

// Writes `bytes` as the whole contents of the file `path`: created when it
// does not exist (permissions 0666 less the umask), otherwise replaced (its
// permissions kept). The bytes go into a temporary file beside it, which is
// synced and renamed over `path` (through links, to the file they lead to):
// `path` is the new file whole, or on failure the old one untouched (the
// temporary file removed). A `path` that is no regular file (a pipe, a
// terminal, /dev/null) is written as a stream. Returns false with the errno
// value in `error`.
bool write_whole_file(const char* path, std::string_view bytes, int& error);

// Writes everything to `fd` and closes it, whatever happens; the first error
// wins (in `error`). Given a `mode`, the file first gets that mode and is
// synced, so that it is whole on the disk before a rename puts it in place.
bool write_and_close(int fd, std::string_view bytes, int& error, const mode_t* mode = nullptr);

// True when both names lead to one existing file (device and inode), also
// through links.
bool same_existing_file(const char* a, const char* b);

// True when the name `path` leads to the file open on `fd` (device and
// inode), also through links.
bool names_open_file(const char* path, int fd);

// Creates a new file, only for this process, in the folder for temporary
// files ($TMPDIR, else /tmp) holding `bytes`; its name goes into `path`.
// Returns false with the errno value in `error`.
bool write_temporary_file(std::string_view bytes, std::string& path, int& error);

// Removes a file; quietly does nothing when it cannot.
void remove_file(const char* path);
