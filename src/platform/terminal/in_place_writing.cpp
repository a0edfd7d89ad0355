#include "platform/terminal/in_place_writing.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quentora {

namespace {

// Past the file-size limit nothing is written at all: no write would stop
// half-way over the old content.
bool within_size_limit(std::size_t bytes) {
    rlimit limit {};
    return ::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
           bytes <= limit.rlim_cur;
}

// Zeros from `from` to `to`, written where the file system has no way to
// reserve; -1 with errno when they do not all go in.
int lengthen_with_zeros(int fd, off_t from, off_t to) {
    static const std::uint8_t zeros[4096] = {};
    while (from < to) {
        const std::size_t count =
            static_cast<std::size_t>(to - from < off_t{sizeof zeros} ? to - from : off_t{sizeof zeros});
        const ssize_t n = ::pwrite(fd, zeros, count, from);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n == 0 ? ENOSPC : errno;
        from += n;
    }
    return 0;
}

}  // namespace

Reservation reserve_in_place(int fd, std::size_t bytes) {
    if (!within_size_limit(bytes)) return {EFBIG};
    for (;;) {
        if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes)) == 0) return {};
        if (errno == EINTR) continue;
        if (errno != EOPNOTSUPP && errno != ENOSYS && errno != EINVAL) return {errno};
        break;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) return {errno};
    const off_t wanted = static_cast<off_t>(bytes);
    if (wanted <= st.st_size) return {};
    const int err = lengthen_with_zeros(fd, st.st_size, wanted);
    if (err == 0) return {0, st.st_size};
    // The old content ends where it did; the zeros that went in go again.
    cut_to(fd, st.st_size);
    return {err};
}

int cut_to(int fd, off_t length) {
    if (length < 0) return 0;
    for (;;) {
        if (::ftruncate(fd, length) == 0) return 0;
        if (errno != EINTR) return errno;
    }
}

int end_at_position(int fd) {
    const off_t position = ::lseek(fd, 0, SEEK_CUR);
    if (position < 0) return errno;
    return cut_to(fd, position);
}

int write_over(int fd, const std::vector<std::uint8_t>& content) {
    const Reservation reserved = reserve_in_place(fd, content.size());
    if (reserved.err != 0) return reserved.err;
    if (::lseek(fd, 0, SEEK_SET) < 0) {
        const int err = errno;
        cut_to(fd, reserved.zeros_from);
        return err;
    }
    for (std::size_t done = 0; done < content.size();) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int err = n == 0 ? ENOSPC : errno;
            // Never new bytes followed by old ones, nor the old content
            // followed by zeros.
            if (done == 0) cut_to(fd, reserved.zeros_from);
            else end_at_position(fd);
            return err;
        }
        done += static_cast<std::size_t>(n);
    }
    if (const int err = end_at_position(fd); err != 0) return err;
    while (::fsync(fd) != 0)
        if (errno != EINTR) return errno;
    return 0;
}

std::optional<std::vector<std::uint8_t>> content_of(int fd, off_t length) {
    std::vector<std::uint8_t> content(static_cast<std::size_t>(length));
    for (std::size_t done = 0; done < content.size();) {
        const ssize_t n = ::pread(fd, content.data() + done, content.size() - done,
                                  static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        done += static_cast<std::size_t>(n);
    }
    return content;
}

}  // namespace quentora
