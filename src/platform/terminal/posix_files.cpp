#include "platform/terminal/posix_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

namespace quentora {

static_assert(max_path_length == PATH_MAX - 1, "the host's path limit");

namespace {

struct ErrnoRow {
    int err;
    HostCall call;  // usual: for every call without a row of its own
    FileError error;
};

// EWOULDBLOCK is EAGAIN on this host.
static_assert(EWOULDBLOCK == EAGAIN);

constexpr std::array errno_table = {
    ErrnoRow{ENOENT, HostCall::creating, FileError::path_not_found},
    ErrnoRow{ENOENT, HostCall::directory, FileError::drive_unavailable},
    ErrnoRow{ENOENT, HostCall::usual, FileError::not_found},
    ErrnoRow{ENOTDIR, HostCall::usual, FileError::path_not_found},
    ErrnoRow{EMFILE, HostCall::usual, FileError::too_many_open},
    ErrnoRow{ENFILE, HostCall::usual, FileError::too_many_open},
    ErrnoRow{EACCES, HostCall::directory, FileError::drive_unavailable},
    ErrnoRow{EACCES, HostCall::usual, FileError::access_denied},
    ErrnoRow{EPERM, HostCall::usual, FileError::access_denied},
    ErrnoRow{EISDIR, HostCall::usual, FileError::access_denied},
    ErrnoRow{ETXTBSY, HostCall::usual, FileError::sharing_violation},
    ErrnoRow{EAGAIN, HostCall::usual, FileError::sharing_violation},
    ErrnoRow{EBUSY, HostCall::usual, FileError::sharing_violation},
    ErrnoRow{EROFS, HostCall::usual, FileError::write_protected},
    ErrnoRow{ENOSPC, HostCall::creating, FileError::directory_full},
    ErrnoRow{EDQUOT, HostCall::creating, FileError::directory_full},
    ErrnoRow{ENOSPC, HostCall::usual, FileError::disk_full},
    ErrnoRow{EDQUOT, HostCall::usual, FileError::disk_full},
    ErrnoRow{EIO, HostCall::usual, FileError::device_error},
    ErrnoRow{ENXIO, HostCall::usual, FileError::drive_unavailable},
    ErrnoRow{ENODEV, HostCall::usual, FileError::drive_unavailable},
    ErrnoRow{ESTALE, HostCall::usual, FileError::drive_unavailable},
};

const ErrnoRow* find_row(int err, HostCall call) {
    for (const ErrnoRow& row : errno_table)
        if (row.err == err && row.call == call) return &row;
    return nullptr;
}

FileError failed(HostCall call = HostCall::usual) { return file_error_from_errno(errno, call); }

bool regular_file(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// Why a freshly opened file may not be written, as an errno value, or 0.
// Root may write a file without write permission, and locks are only
// advisory here, so both are looked at rather than left to open().
int refusal_after_opening(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return errno;
    if (!S_ISREG(st.st_mode)) return 0;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return EACCES;
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    if (::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK) return EAGAIN;
    // Only a lock someone holds refuses the file; a file system without
    // locks (ENOLCK, EOPNOTSUPP) has none to hold.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return errno == EWOULDBLOCK ? errno : 0;
    ::flock(fd, LOCK_UN);
    return 0;
}

// What open() needs for all our files: no cut, no wait for a FIFO's
// reader, no controlling terminal, not inherited.
constexpr int open_flags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
constexpr mode_t new_file_mode = 0666;  // less the umask

}  // namespace

FileError file_error_from_errno(int err, HostCall call) {
    const ErrnoRow* row = find_row(err, call);
    if (row == nullptr) row = find_row(err, HostCall::usual);
    return row != nullptr ? row->error : FileError::other;
}

FileError file_error_from_errno(int err) { return file_error_from_errno(err, HostCall::usual); }

FileResult<std::string> PosixFiles::current_directory() {
    const std::unique_ptr<char, decltype(&std::free)> path(::getcwd(nullptr, 0), &std::free);
    if (!path) return {{}, failed(HostCall::directory)};
    return {path.get(), FileError::none};
}

FileError PosixFiles::check_drive() {
    struct statvfs vfs {};
    return ::statvfs(".", &vfs) == 0 ? FileError::none : failed(HostCall::directory);
}

FileResult<int> PosixFiles::adopt(int fd) {
    ++open_count_;
    int refusal = refusal_after_opening(fd);
    if (refusal == 0) {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) refusal = errno;
    }
    if (refusal == 0) return {fd, FileError::none};
    close_file(fd);
    return {-1, file_error_from_errno(refusal)};
}

FileResult<int> PosixFiles::open_for_writing(const std::string& path) {
    const int fd = ::open(path.c_str(), open_flags);
    if (fd < 0) return {-1, failed()};
    return adopt(fd);
}

FileResult<int> PosixFiles::create_file(const std::string& path) {
    const int fd = ::open(path.c_str(), open_flags | O_CREAT, new_file_mode);
    if (fd < 0) return {-1, failed(HostCall::creating)};
    return adopt(fd);
}

FileError PosixFiles::close_file(int handle) {
    --open_count_;
    // The descriptor is released even when close() reports an error.
    if (::close(handle) == 0 || errno == EINTR) return FileError::none;
    return failed();
}

FileResult<std::size_t> PosixFiles::write_file(int handle, const std::uint8_t* data,
                                               std::size_t count) {
    if (count == 0) {
        if (!regular_file(handle)) return {0, FileError::none};
        const off_t position = ::lseek(handle, 0, SEEK_CUR);
        if (position < 0 || ::ftruncate(handle, position) != 0) return {0, failed()};
        return {0, FileError::none};
    }
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(handle, data + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return {done, failed()};
        if (n == 0) break;  // nothing more fits
        done += static_cast<std::size_t>(n);
    }
    return {done, FileError::none};
}

FileError PosixFiles::seek_to_end(int handle) {
    if (::lseek(handle, 0, SEEK_END) >= 0 || errno == ESPIPE) return FileError::none;
    return failed();
}

bool PosixFiles::is_disk_file(int handle) { return regular_file(handle); }

FileError PosixFiles::reserve_space(int handle, std::size_t bytes) {
    if (bytes == 0 || !regular_file(handle)) return FileError::none;
    for (;;) {
        if (::fallocate(handle, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes)) == 0)
            return FileError::none;
        if (errno == EINTR) continue;
        // This file system cannot reserve: the writes find out instead.
        if (errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL) return FileError::none;
        return failed();
    }
}

FileError PosixFiles::sync_file(int handle) {
    for (;;) {
        if (::fsync(handle) == 0) return FileError::none;
        if (errno == EINTR) continue;
        // A FIFO or a special file has nothing to flush.
        if (errno == EINVAL || errno == EROFS) return FileError::none;
        return failed();
    }
}

}  // namespace quentora
