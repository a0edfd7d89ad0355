/*
 * Opens the path first and checks the type on the descriptor, so the file checked is the file
 * read, then gathers blocks until its end or the limit.
 */
#include "platform/terminal/file_start.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace quentora {

std::optional<std::string> read_file_start(const char* path, std::size_t limit) {
    // Without O_NONBLOCK, opening a FIFO that has no writer would hang before the type check.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<std::string> text;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        // Read to the end, not to st_size: files under /proc say 0.
        text.emplace();
        std::array<char, 4096> block{};
        while (text && text->size() < limit) {
            const ssize_t got = ::read(fd, block.data(), std::min(block.size(), limit - text->size()));
            if (got == 0) break;
            // A failed read drops the partial text, which also ends the loop; an interrupted one
            // is retried.
            if (got > 0) text->append(block.data(), static_cast<std::size_t>(got));
            else if (errno != EINTR) text.reset();
        }
    }
    ::close(fd);
    return text;
}

}  // namespace quentora
