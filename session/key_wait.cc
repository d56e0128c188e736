#include "session/key_wait.h"

#include "recio/platform/terminal.h"

bool key_available() {
    const int fd = controlling_terminal();
    return fd >= 0 && terminal_in_foreground(fd) && terminal_byte_pending(fd, 0);
}

void wait_for_key() {
    const int fd = controlling_terminal();
    if (fd < 0 || !terminal_in_foreground(fd)) return;
    if (enter_key_mode(fd)) terminal_byte_pending(fd, -1);
    restore_terminal();
}
