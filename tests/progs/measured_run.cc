// Test-only program: runs a program as its own child under an address-space
// limit and writes the child's peak resident set size to a file. Never part
// of sumerr.
//
//   measured_run PEAK_FILE LIMIT_BYTES PROGRAM [ARGUMENT...]
//
// The standard streams pass through to the program; the exit status is the
// program's (128 + the signal's number when a signal ended it). The peak is
// the child's own: forked from this small process, not from the test
// program, whose resident set a child would inherit into its peak.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 4) return 125;
    const unsigned long long limit = std::strtoull(argv[2], nullptr, 10);
    const pid_t pid = fork();
    if (pid < 0) return 125;
    if (pid == 0) {
        const rlimit rl{limit, limit};
        if (setrlimit(RLIMIT_AS, &rl) != 0) _exit(126);
        execv(argv[3], argv + 3);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return 125;
    FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) return 125;
    std::fprintf(out, "%ld\n", usage.ru_maxrss);
    std::fclose(out);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}
