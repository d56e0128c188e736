// Files a companion program writes besides the data file (CSV, plots), and
// the checks that keep it off the files it reads.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

// A file by identity: two names (or descriptors) lead to one file when both
// are equal.
struct file_identity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const file_identity&) const = default;
};

// The identity of the file `path` leads to (links followed); false when
// there is none.
bool identity_of_name(const char* path, file_identity& id);

// The identity of the file open on `fd`; false when it is not open.
bool identity_of_descriptor(int fd, file_identity& id);

enum class output_write {
    written,
    failed,         // `error` holds the errno value
    is_input,       // the name leads to inputs[input]: nothing is written
    dangling_link,  // a symbolic link to nothing: nothing is written
    no_reader,      // a FIFO that no process reads: nothing is written
};

struct output_result {
    output_write outcome = output_write::written;
    int error = 0;
    std::size_t input = 0;
};

// Writes `bytes` as the whole contents of the file `path`: created when it
// does not exist (permissions 0666 less the umask), otherwise replaced (its
// permissions kept). The bytes go into a temporary file beside it, which is
// synced and renamed over `path`: `path` is the new file whole, or on
// failure the old one untouched (the temporary file removed, also when the
// process ends meanwhile: see leftovers.h). A symbolic link is followed to
// the file it leads to, which is replaced; a link that leads to nothing is
// refused (`dangling_link`): a link left in a shared folder must not make
// a file appear wherever it points. Right before the rename, the name is
// resolved again as the rename will take it and compared by identity with
// every file of `inputs`: one of them is never replaced (`is_input`), also
// when a link to it was made while the bytes were written. A target that
// cannot be looked at (stat fails otherwise than for a name that leads
// nowhere) might be an input and is never replaced either (`failed`, with
// that error); interrupted look-ups are repeated. A `path` that is
// no regular file (a pipe, a terminal, /dev/null) takes the bytes as a
// stream, unless it is one of the inputs; a FIFO is opened without waiting
// for a reader and refused when it has none (`no_reader`).
output_result write_whole_file(const char* path, std::string_view bytes, std::span<const file_identity> inputs);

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

// True when `path` is a symbolic link (or a chain of them) that leads to no
// file.
bool is_dangling_link(const char* path);

// Creates a new file, only for this process, in the folder for temporary
// files holding `bytes`: $TMPDIR, or /tmp when $TMPDIR is not set or no
// file can be written there. Its name goes into `path`; it is registered
// (leftovers.h) until remove_temporary. Returns false with the errno value
// of the last attempt in `error`.
bool write_temporary_file(std::string_view bytes, std::string& path, int& error);
