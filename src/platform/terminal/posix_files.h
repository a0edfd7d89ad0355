// DOS's file services on POSIX files. Host errors become DOS's answers
// through one table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace quentora {

class PosixFiles {
public:
    // Fails when the current directory no longer exists or cannot be read.
    FileResult<std::string> current_directory();
    // The file system of the current directory answers.
    FileError check_drive();
    // Opens without cutting and without waiting for a FIFO's reader. A file
    // without any write permission bit is refused even to root, as is a
    // file another program holds locked.
    FileResult<int> open_for_writing(const std::string& path);
    // Creates with the permissions the umask leaves of rw-rw-rw-; a file
    // that appeared meanwhile keeps its content.
    FileResult<int> create_file(const std::string& path);
    FileError close_file(int handle);
    // A count of 0 cuts a disk file at its position.
    FileResult<std::size_t> write_file(int handle, const std::uint8_t* data, std::size_t count);
    FileError seek_to_end(int handle);
    bool is_disk_file(int handle);
    // Allocates without changing the size; none where the file system
    // cannot reserve or the file is no disk file.
    FileError reserve_space(int handle, std::size_t bytes);
    FileError sync_file(int handle);
    // Files open now (the terminal platform defers an ending signal while
    // a file is being written).
    int open_count() const { return open_count_; }

private:
    FileResult<int> adopt(int fd);
    int open_count_ = 0;
};

// The calls whose errors read differently.
enum class HostCall : std::uint8_t {
    usual,      // opening, writing, closing and the rest
    creating,   // a missing entry is a missing directory; no room is no entry
    directory,  // the drive and the current directory: missing or unreadable is unavailable
};

// The host error `err` (an errno value) as DOS would answer it.
FileError file_error_from_errno(int err, HostCall call);
FileError file_error_from_errno(int err);

}  // namespace quentora
