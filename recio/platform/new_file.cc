#include "recio/platform/new_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "recio/platform/files.h"
#include "recio/platform/leftovers.h"
#include "recio/platform/output_file.h"

namespace {

std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Syncs the folder, so that the new name survives a crash; a folder that
// cannot be opened or synced costs only that guarantee.
void sync_folder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    while (fsync(fd) != 0 && errno == EINTR) {
    }
    int ignored = 0;
    close_file(fd, ignored);
}

// Gives `temporary` the name `path` unless that name exists. renameat2 does it
// in one step; where the file system does not offer it, link() does (it too
// refuses an existing name) and the temporary name is removed.
int name_without_replacing(const char* temporary, const char* path) {
    if (renameat2(AT_FDCWD, temporary, AT_FDCWD, path, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
    if (link(temporary, path) != 0) return errno;
    unlink(temporary);
    return 0;
}

}  // namespace

new_file_result create_new_file(const char* path, std::string_view bytes, int& error) {
    const std::string folder = folder_of(path);
    std::string temporary;
    const int fd = create_temporary(folder + "/.sumerr-compare-XXXXXX", temporary);
    if (fd < 0) {
        error = errno;
        return new_file_result::failed;
    }
    const mode_t mask = umask(0);
    umask(mask);
    const mode_t mode = 0666 & ~mask;
    if (!write_and_close(fd, bytes, error, &mode)) {
        remove_temporary(temporary);
        return new_file_result::failed;
    }
    const int naming = name_temporary(temporary, [&] { return name_without_replacing(temporary.c_str(), path); });
    if (naming == 0) {
        sync_folder(folder);
        return new_file_result::created;
    }
    remove_temporary(temporary);
    if (naming == EEXIST) return new_file_result::exists;
    error = naming;
    return new_file_result::failed;
}

bool name_taken(const char* path) {
    struct stat s{};
    return retry_interrupted([&] { return lstat(path, &s); }) == 0;
}
