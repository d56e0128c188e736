// A library preloaded into sumerr by the terminal test: it holds up the
// change into key mode (a tcsetattr that turns line editing off) and draws
// out the very end of the process, so that a Ctrl-C typed just as the final
// wait begins finds the change half done and the main thread still alive
// after the exit's restore. Without such a hold the meeting is a matter of
// microseconds and happens only now and then.
//
// Configured by the environment:
//   SUMERR_SLOW_KEY_MODE_MS  the pause before key mode is set
//   SUMERR_SLOW_END_MS       the pause after the program's exit handlers
#include <dlfcn.h>
#include <termios.h>
#include <time.h>

#include <cstdlib>

namespace {

void pause_for(const char* variable) {
    const char* text = std::getenv(variable);
    const long ms = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
    if (ms <= 0) return;
    timespec t{ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&t, &t) != 0) {
    }
}

// Runs after the program's exit handlers (the restore among them): the
// loader's finalisers come last.
__attribute__((destructor)) void slow_end() { pause_for("SUMERR_SLOW_END_MS"); }

}  // namespace

extern "C" int tcsetattr(int fd, int action, const termios* settings) {
    using tcsetattr_call = int (*)(int, int, const termios*);
    static const auto next = reinterpret_cast<tcsetattr_call>(dlsym(RTLD_NEXT, "tcsetattr"));
    if (settings != nullptr && (settings->c_lflag & ICANON) == 0) pause_for("SUMERR_SLOW_KEY_MODE_MS");
    return next(fd, action, settings);
}
