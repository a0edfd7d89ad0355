// The host's errno values as the answers of DOS's file services.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "platform/terminal/posix_errors.h"

namespace quentora {
namespace {

// The same errno can need different answers, depending on what the host call was for. ENOENT is a
// missing file in usual use, a missing path when creating, and an unavailable drive for a
// directory; ENOSPC is a full directory when creating and a full disk otherwise. A new mapping
// needs a row for each kind of call in which its answer differs.
TEST(PosixErrors, HostErrorsAsDosAnswers) {
    const struct {
        int err;
        HostCall call;
        FileError error;
    } cases[] = {
        {ENOENT, HostCall::usual, FileError::not_found},
        {ENOENT, HostCall::creating, FileError::path_not_found},
        {ENOENT, HostCall::directory, FileError::drive_unavailable},
        {EACCES, HostCall::directory, FileError::drive_unavailable},
        {ENOTDIR, HostCall::creating, FileError::path_not_found},
        {EMFILE, HostCall::usual, FileError::too_many_open},
        {ENFILE, HostCall::creating, FileError::too_many_open},
        {EACCES, HostCall::usual, FileError::access_denied},
        {EPERM, HostCall::usual, FileError::access_denied},
        {EISDIR, HostCall::usual, FileError::access_denied},
        {ETXTBSY, HostCall::usual, FileError::sharing_violation},
        {EWOULDBLOCK, HostCall::usual, FileError::sharing_violation},
        {EBUSY, HostCall::usual, FileError::sharing_violation},
        {EROFS, HostCall::creating, FileError::write_protected},
        {ENOSPC, HostCall::creating, FileError::directory_full},
        {EDQUOT, HostCall::creating, FileError::directory_full},
        {ENOSPC, HostCall::usual, FileError::disk_full},
        {EDQUOT, HostCall::usual, FileError::disk_full},
        {EIO, HostCall::usual, FileError::device_error},
        {ENXIO, HostCall::usual, FileError::drive_unavailable},
        {ENODEV, HostCall::usual, FileError::drive_unavailable},
        {EFBIG, HostCall::usual, FileError::disk_full},
    };
    // EXPECT rather than ASSERT, so one wrong mapping does not hide the rows after it. The call
    // kind is printed as its number because a scoped enum has no stream output of its own.
    for (const auto& c : cases)
        EXPECT_EQ(file_error_from_errno(c.err, c.call), c.error)
            << std::strerror(c.err) << " in call kind " << static_cast<int>(c.call);
    // With the call kind left out, the answer has to match HostCall::usual, as in the first row.
    EXPECT_EQ(file_error_from_errno(ENOENT), FileError::not_found);
}

}  // namespace
}  // namespace quentora
