#include "recio/platform/leftovers.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

#include "recio/platform/files.h"

namespace {

// The registry is plain static storage without destructors: it is used up
// to the process's last moment, after exit has begun, and from a failure
// report that interrupts this very thread inside a held step (a processor
// exception, a refused allocation): the lock is recursive for that.
pthread_mutex_t registry = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
bool ending = false;

// A run has at most two temporary files at once (the plot's data and the
// plot, or the CSV); the names are stored here, never allocated, so that
// registering one cannot fail halfway.
struct temporary_slot {
    bool used = false;
    char name[PATH_MAX] = {};
};
constexpr int slot_count = 4;
temporary_slot slots[slot_count];

pid_t child = -1;

// How long the way out waits for the registry (see end_leftovers).
constexpr int registry_wait_seconds = 2;

temporary_slot* slot_named(const std::string& path) {
    for (temporary_slot& s : slots) {
        if (s.used && path == s.name) return &s;
    }
    return nullptr;
}

temporary_slot* free_slot() {
    for (temporary_slot& s : slots) {
        if (!s.used) return &s;
    }
    return nullptr;
}

// The name filled in from the pattern by mkostemp; an interrupted attempt
// starts again from the pattern (a failed call may have filled in the X's).
int create_in(temporary_slot& s, const std::string& pattern) {
    return retry_interrupted([&] {
        std::memcpy(s.name, pattern.c_str(), pattern.size() + 1);
        return mkostemp(s.name, O_CLOEXEC);
    });
}

void reap(pid_t pid, int* status) {
    while (waitpid(pid, status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

bool hold_leftovers() {
    pthread_mutex_lock(&registry);
    if (!ending) return true;
    // Only the thread that ends the process gets here once it is ending
    // (every other one waits in the lock): its later requests are refused.
    pthread_mutex_unlock(&registry);
    return false;
}

void release_leftovers() { pthread_mutex_unlock(&registry); }

int create_temporary(const std::string& pattern, std::string& path) {
    if (!hold_leftovers()) {
        errno = ECANCELED;
        return -1;
    }
    temporary_slot* s = free_slot();
    int fd = -1;
    int error = 0;
    if (s == nullptr) {
        error = EMFILE;
    } else if (pattern.size() >= sizeof s->name) {
        error = ENAMETOOLONG;
    } else {
        fd = create_in(*s, pattern);
        if (fd < 0) {
            error = errno;
        } else {
            s->used = true;
            fd = above_standard_streams(fd);
            if (fd < 0) {
                error = errno;
                unlink(s->name);
                s->used = false;
            } else {
                path = s->name;
            }
        }
    }
    release_leftovers();
    if (fd < 0) errno = error;
    return fd;
}

void remove_temporary(const std::string& path) {
    if (!hold_leftovers()) return;  // end_leftovers has removed it
    if (temporary_slot* s = slot_named(path)) {
        unlink(s->name);
        s->used = false;
    }
    release_leftovers();
}

void forget_temporary(const std::string& path) {
    if (temporary_slot* s = slot_named(path)) s->used = false;
}

void register_child(pid_t pid) { child = pid; }

int reap_child(pid_t pid) {
    if (!hold_leftovers()) return -1;
    if (child == pid) child = -1;
    int status = -1;
    reap(pid, &status);
    release_leftovers();
    return status;
}

void kill_child(pid_t pid) {
    if (!hold_leftovers()) return;
    if (child == pid) kill(pid, SIGKILL);
    release_leftovers();
}

void end_leftovers() {
    // Never released once taken: the process ends. A registry held for a
    // whole moment belongs to a thread that stands still in a file-system
    // call (a rename on a server that does not answer) or to a report that
    // ended the process before and stands still in its write: the process
    // then ends without waiting for it any longer.
    timespec until{};
    clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_sec += registry_wait_seconds;
    if (pthread_mutex_clocklock(&registry, CLOCK_MONOTONIC, &until) != 0) return;
    if (ending) return;
    ending = true;
    if (child > 0) {
        kill(child, SIGKILL);
        reap(child, nullptr);
        child = -1;
    }
    for (temporary_slot& s : slots) {
        if (s.used) unlink(s.name);
        s.used = false;
    }
}
