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
    FileResult<std::string> current_directory();
    FileError check_drive();
    FileResult<int> open_for_writing(const std::string& path);
    FileResult<int> create_file(const std::string& path);
    FileError close_file(int handle);
    FileResult<std::size_t> write_file(int handle, const std::uint8_t* data, std::size_t count);
    FileError seek_to_end(int handle);
    bool is_disk_file(int handle);
    FileError reserve_space(int handle, std::size_t bytes);
    FileError sync_file(int handle);
    // Files open now (the terminal platform defers an ending signal while
    // a file is being written).
    int open_count() const { return open_count_; }

private:
    int open_count_ = 0;
};

// The host error `err` (an errno value) as DOS would answer.
FileError file_error_from_errno(int err);

}  // namespace quentora
