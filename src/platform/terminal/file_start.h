// The start of a small file the program reads whole: a terminfo entry, the
// rules of /etc/xattr.conf, a number under /proc.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace quentora {

// Up to `limit` bytes from the start of the file at `path`. None when it
// cannot be opened or read, or is no regular file: a FIFO would block and
// a device might never end.
std::optional<std::string> read_file_start(const char* path, std::size_t limit);

}  // namespace quentora
