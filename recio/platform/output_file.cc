#include "recio/platform/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "recio/platform/files.h"
#include "recio/platform/leftovers.h"

namespace {

// The codes of a naming step (name_temporary) that are no errno values.
constexpr int naming_is_input = -1;
constexpr int naming_dangling = -2;

// stat (links followed) or lstat of `path`, repeated when interrupted: 0, or
// the errno value. A name that leads nowhere is ENOENT; any other failure
// leaves the file unknown, which is never taken for "no such file".
int look_up(const char* path, struct stat& st, bool follow_links) {
    const int r = retry_interrupted([&] { return follow_links ? stat(path, &st) : lstat(path, &st); });
    return r == 0 ? 0 : errno;
}

// The name an output replaces: `path` itself, or where its symbolic links
// lead. rename() never follows the last component of its target, so a link
// there is resolved here, to the file an open would reach. Returns 0,
// naming_dangling for a link that leads to nothing, or an errno value.
int resolve_target(const char* path, std::string& target) {
    struct stat st{};
    if (const int error = look_up(path, st, false); error != 0) {
        if (error != ENOENT) return error;
        target = path;  // a new name
        return 0;
    }
    if (!S_ISLNK(st.st_mode)) {
        target = path;
        return 0;
    }
    char* real = realpath(path, nullptr);
    if (real == nullptr) return errno == ENOENT ? naming_dangling : errno;
    target = real;
    std::free(real);
    return 0;
}

// Whether `target` is one of `inputs`: naming_is_input (its index into
// `inputs` in `which`), 0 when it is none (or does not exist), or the errno
// value of a look-up that failed otherwise: a target that cannot be looked
// at might be an input, so it is never replaced.
int input_check(const char* target, std::span<const file_identity> inputs, std::size_t& which) {
    struct stat st{};
    const int error = look_up(target, st, true);
    if (error != 0) return error == ENOENT ? 0 : error;
    const file_identity id{st.st_dev, st.st_ino};
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        if (inputs[i] == id) {
            which = i;
            return naming_is_input;
        }
    }
    return 0;
}

// The permissions a new file gets: those of the file it replaces, or 0666
// less the umask (which can only be read by setting it), in `mode`. 0, or
// the errno value when the file it replaces cannot be looked at (its
// permissions are never guessed).
int permissions_for(const std::string& target, mode_t& mode) {
    struct stat st{};
    const int error = look_up(target.c_str(), st, true);
    if (error == 0) {
        mode = st.st_mode & 07777;
        return 0;
    }
    if (error != ENOENT) return error;
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
    return 0;
}

output_result failure(int error) { return {output_write::failed, error, 0}; }

// Something that is not a regular file (a pipe, a terminal, /dev/null)
// takes the bytes as a stream: there is nothing to replace. A FIFO without
// a reader would hold the open for ever: it is opened without waiting and
// refused instead (ENXIO), then the descriptor blocks again as a pipe does.
output_result write_stream(const char* path, bool fifo, std::string_view bytes, std::span<const file_identity> inputs) {
    const int fd = above_standard_streams(retry_interrupted(
        [&] { return open(path, O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK); }));
    if (fd < 0) {
        if (fifo && errno == ENXIO) return {output_write::no_reader, 0, 0};
        return failure(errno);
    }
    int error = 0;
    if (!clear_non_blocking(fd, error)) {
        int ignored = 0;
        close_file(fd, ignored);
        return failure(error);
    }
    file_identity id;
    if (identity_of_descriptor(fd, id)) {
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            if (id != inputs[i]) continue;
            close_file(fd, error);
            return {output_write::is_input, 0, i};
        }
    }
    if (!write_and_close(fd, bytes, error)) return failure(error);
    return {};
}

}  // namespace

bool identity_of_name(const char* path, file_identity& id) {
    struct stat st{};
    if (look_up(path, st, true) != 0) return false;
    id = {st.st_dev, st.st_ino};
    return true;
}

bool identity_of_descriptor(int fd, file_identity& id) {
    struct stat st{};
    if (retry_interrupted([&] { return fstat(fd, &st); }) != 0) return false;
    id = {st.st_dev, st.st_ino};
    return true;
}

// Writes everything and closes `fd`, whatever happens; the first error
// wins. A file that is to replace another (`mode` given) first gets that
// mode and is synced, so that it is whole on the disk before the rename.
bool write_and_close(int fd, std::string_view bytes, int& error, const mode_t* mode) {
    bool ok = write_all(fd, bytes.data(), bytes.size(), error);
    if (ok && mode != nullptr && retry_interrupted([&] { return fchmod(fd, *mode); }) != 0) {
        error = errno;
        ok = false;
    }
    if (ok && mode != nullptr && retry_interrupted([&] { return fsync(fd); }) != 0) {
        error = errno;
        ok = false;
    }
    int close_error = 0;
    if (!close_file(fd, close_error) && ok) {
        error = close_error;
        ok = false;
    }
    return ok;
}

output_result write_whole_file(const char* path, std::string_view bytes, std::span<const file_identity> inputs) {
    struct stat st{};
    const int looked_up = look_up(path, st, true);
    if (looked_up != 0 && looked_up != ENOENT) return failure(looked_up);
    if (looked_up == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
        return write_stream(path, S_ISFIFO(st.st_mode), bytes, inputs);
    // The new contents go into a temporary file in the target's folder
    // (rename works within one file system only), synced, then renamed over
    // the target in one step: the target is the old file or the new one,
    // never a torn one, whenever the process or the system stops. On any
    // failure the temporary file is removed and the old file is left as it was.
    std::string target;
    int resolved = resolve_target(path, target);
    if (resolved == naming_dangling) return {output_write::dangling_link, 0, 0};
    if (resolved != 0) return failure(resolved);
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    mode_t mode = 0;
    if (const int error = permissions_for(target, mode); error != 0) return failure(error);
    std::string temporary;
    const int fd = create_temporary(folder + "." + base + ".XXXXXX", temporary);
    if (fd < 0) return failure(errno);
    int error = 0;
    if (!write_and_close(fd, bytes, error, &mode)) {
        remove_temporary(temporary);
        return failure(error);
    }
    // The check holds at the moment of the rename: the name is resolved
    // again (another process may have made it a link meanwhile) and what it
    // leads to compared with the inputs right before the rename, in one
    // step with it as far as this process goes. A link made after the check
    // is replaced itself, never followed (rename does not follow it).
    std::size_t which = 0;
    const int naming = name_temporary(temporary, [&] {
        const int again = resolve_target(path, target);
        if (again != 0) return again;
        if (const int checked = input_check(target.c_str(), inputs, which); checked != 0) return checked;
        return retry_interrupted([&] { return rename(temporary.c_str(), target.c_str()); }) == 0 ? 0 : errno;
    });
    if (naming == 0) return {};
    remove_temporary(temporary);
    if (naming == naming_is_input) return {output_write::is_input, 0, which};
    if (naming == naming_dangling) return {output_write::dangling_link, 0, 0};
    return failure(naming);
}

bool same_existing_file(const char* a, const char* b) {
    file_identity ia, ib;
    return identity_of_name(a, ia) && identity_of_name(b, ib) && ia == ib;
}

bool names_open_file(const char* path, int fd) {
    file_identity ip, ifd;
    return identity_of_name(path, ip) && identity_of_descriptor(fd, ifd) && ip == ifd;
}

bool is_dangling_link(const char* path) {
    struct stat st{};
    return look_up(path, st, false) == 0 && S_ISLNK(st.st_mode) && look_up(path, st, true) == ENOENT;
}

bool write_temporary_file(std::string_view bytes, std::string& path, int& error) {
    const char* set = std::getenv("TMPDIR");
    const std::string folders[] = {set != nullptr && *set != '\0' ? set : "/tmp", "/tmp"};
    for (const std::string& folder : folders) {
        if (&folder != folders && folder == folders[0]) break;  // $TMPDIR was /tmp
        const int fd = create_temporary(folder + "/sumerr-compare-XXXXXX", path);
        if (fd < 0) {
            error = errno;
            continue;
        }
        if (write_and_close(fd, bytes, error)) return true;
        remove_temporary(path);
    }
    return false;
}
