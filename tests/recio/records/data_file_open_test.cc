// What the data file's name leads to: the file a shell would open under it
// (links before ".."), files that cannot hold results in place (a FIFO, a
// socket), files another program holds, and no descriptor left for it.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/build_kind.h"
#include "support/results_text.h"
#include "support/temp_folder.h"
#include "support/unix_socket.h"
#include "tests/recio/failure/report_shape.h"

namespace {

const std::string& header_record = list_results_head;

std::string system_line(int error) { return std::string("kavlib: ") + std::strerror(error) + "\r\r\n"; }

// Reads the control record of the file typed as `name` in `directory` and
// writes the data-list header after it.
child_result read_then_write(const std::string& directory, const std::string& name) {
    child_setup setup;
    setup.directory = directory;
    setup.timeout_seconds = 10;
    return run_probe({"init", "open", name, "read", "1", "fixed", "write", "1", "header"}, setup);
}

// a/link leads to b/c: the shell opens "link/../f", typed in a, as b/f.
TEST(DataFileOpen, LinkBeforeDotDotIsFollowedAsTheShellWould) {
    temp_folder dir;
    std::filesystem::create_directories(dir.file("a"));
    std::filesystem::create_directories(dir.file("b/c"));
    std::filesystem::create_directory_symlink("../b/c", dir.file("a/link"));
    dir.write("a/f", "decoy\n");
    dir.write("b/f", "control\n");
    const child_result r = read_then_write(dir.file("a"), "link/../f");
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.out, "[control]\n");
    EXPECT_EQ(dir.read("b/f"), "control\n" + header_record);
    EXPECT_EQ(dir.read("a/f"), "decoy\n");

    // Failure texts still show the path with ".." taken away by its text.
    const child_result missing = read_then_write(dir.file("a"), "link/../missing");
    EXPECT_EQ(missing.exit_status, 29);
    expect_report(missing.err, {"kavlib: severe (29): file not found, unit 1, file " + dir.file("a/missing") + "\r\r\n"});
}

// The results go back into the file, so it must keep its bytes in place: a
// FIFO (with or without a writer) or a socket is refused before anything is
// read, at once.
TEST(DataFileOpen, FifoAndSocketAreRefused) {
    temp_folder dir;
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    const int listener = listening_socket(dir.file("socket"));
    ASSERT_GE(listener, 0);

    for (const char* name : {"fifo", "socket"}) {
        SCOPED_TRACE(name);
        const child_result r = read_then_write(dir.path().string(), name);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.exit_status, 30);
        EXPECT_EQ(r.out, "");
        expect_report(r.err, {system_line(ESPIPE), "kavlib: severe (30): open failure, unit 1, file " + dir.file(name) + "\r\r\n"});
    }
    // Nobody reads what would be written into the FIFO, nor writes into it.
    const int fifo = open(dir.file("fifo").c_str(), O_RDONLY | O_NONBLOCK);
    char byte;
    EXPECT_EQ(read(fifo, &byte, 1), 0);
    close(fifo);
    close(listener);
}

// Another program holding the file under either kind of whole-file lock: the
// file is read, and the first write is refused (47), the file unchanged.
TEST(DataFileOpen, FileLockedByAnotherProcessIsReadOnlyAndUnchanged) {
    enum class lock_kind { open_file_description, flock };
    for (const lock_kind kind : {lock_kind::open_file_description, lock_kind::flock}) {
        SCOPED_TRACE(kind == lock_kind::flock ? "flock" : "open-file-description lock");
        temp_folder dir;
        const std::string contents = "control\n3 F\n1 2 3\nold results\n";
        const std::string path = dir.write("data.txt", contents);
        const int fd = open(path.c_str(), O_RDWR);
        ASSERT_GE(fd, 0);
        if (kind == lock_kind::flock) {
            ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
        } else {
            struct flock lock{};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            ASSERT_EQ(fcntl(fd, F_OFD_SETLK, &lock), 0);
        }
        const child_result r =
            run_probe({"init", "open", path, "read", "1", "fixed", "read", "1", "free", "write", "1", "header"});
        close(fd);
        EXPECT_EQ(r.out, "[control]\n[3 F]\n");
        EXPECT_EQ(r.exit_status, 47);
        expect_report(r.err, {"kavlib: severe (47): write to READONLY file, unit 1, file " + path + "\r\r\n"});
        EXPECT_EQ(dir.read("data.txt"), contents);
    }
}

// With standard output closed and an open-file limit of 3, the only free
// descriptor is 1, which the data file may not take (the console output
// would land in it): too many open files, not a bad name.
TEST(DataFileOpen, NoDescriptorAboveTheStandardStreamsIsTooManyOpenFiles) {
    if (address_sanitizer_build) GTEST_SKIP() << "the sanitizer's runtime cannot start with three descriptors";
    if (emulated_build) GTEST_SKIP() << "the script that starts the emulator cannot start with three descriptors";
    temp_folder dir;
    const std::string path = dir.write("data.txt", "data\n1 F\n2.5\n");
    child_setup setup = sumerr_setup(dir.path().string(), "data.txt\n");
    setup.stdout_closed = true;
    setup.limits = {{RLIMIT_NOFILE, 3}};
    const child_result r = run_child(setup);
    EXPECT_EQ(r.exit_status, 30);
    expect_report(r.err, {"kavlib: severe (30): open failure, unit 1, file " + path + "\r\r\n"});
    EXPECT_EQ(dir.read("data.txt"), "data\n1 F\n2.5\n");
}

}  // namespace
