/*
 * Translates errno values by searching a constant table keyed on the errno and the kind of host
 * call. A lookup tries the caller's own kind first, then the usual row, then settles for
 * FileError::other, so it cannot fail. The errno comes in as an argument, so a caller must save it
 * before another call overwrites it.
 */
#include "platform/terminal/posix_errors.h"

#include <array>
#include <cerrno>

namespace quentora {

namespace {

struct ErrnoRow {
    int err;
    HostCall call;  // usual: for every call without a row of its own
    FileError error;
};

// EWOULDBLOCK is EAGAIN on this host.
static_assert(EWOULDBLOCK == EAGAIN);

// A kind needs a row only where its answer differs from the usual one. Order is free while no
// (err, call) pair repeats; of two equal pairs the first would win.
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
    // Past the file-size limit: the data does not fit.
    ErrnoRow{EFBIG, HostCall::usual, FileError::disk_full},
    ErrnoRow{EIO, HostCall::usual, FileError::device_error},
    ErrnoRow{ENXIO, HostCall::usual, FileError::drive_unavailable},
    ErrnoRow{ENODEV, HostCall::usual, FileError::drive_unavailable},
    ErrnoRow{ESTALE, HostCall::usual, FileError::drive_unavailable},
};

// Matches both fields exactly and leaves the fallback to the caller. The result points into the
// static table, so it stays valid.
const ErrnoRow* find_row(int err, HostCall call) {
    for (const ErrnoRow& row : errno_table)
        if (row.err == err && row.call == call) return &row;
    return nullptr;
}

}  // namespace

FileError file_error_from_errno(int err, HostCall call) {
    const ErrnoRow* row = find_row(err, call);
    // ENOSPC for a directory call has no row of its own, so this second search answers disk_full.
    if (row == nullptr) row = find_row(err, HostCall::usual);
    // An err of 0 has no row either and gives other, not none: callers must rule out success
    // first.
    return row != nullptr ? row->error : FileError::other;
}

FileError file_error_from_errno(int err) { return file_error_from_errno(err, HostCall::usual); }

}  // namespace quentora
