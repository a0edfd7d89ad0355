/*
 * Thin layer over the POSIX descriptor calls that keeps no state and hands no error back. A size
 * query that fails falls back to known_terminal_size(0, 0), and a write that fails just stops.
 */
#include "platform/terminal/standard_handles.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace quentora {

void ensure_standard_handles() {
    for (int fd = 0; fd <= 2; ++fd) {
        // errno is read only after fcntl has failed, so a stale value cannot make an open handle
        // look closed.
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        // The lowest free descriptor is this one, the lower ones being open.
        if (null >= 0 && null != fd) {
            dup2(null, fd);
            close(null);
        }
    }
}

bool is_terminal(int fd) { return fd >= 0 && isatty(fd) == 1; }

TerminalSize terminal_size(int fd) {
    winsize size{};
    if (fd < 0 || ioctl(fd, TIOCGWINSZ, &size) != 0) return known_terminal_size(0, 0);
    return known_terminal_size(size.ws_col, size.ws_row);
}

void write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        // A partial write shortens the view: 10 bytes with 4 accepted leave 6, so no byte goes out
        // twice.
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
        } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd room{fd, POLLOUT, 0};
            if (poll(&room, 1, -1) < 0 && errno != EINTR) return;
        } else if (written == 0 || errno != EINTR) {
            return;
        }
    }
}

}  // namespace quentora
