// Fills a small test file system up to its last block, in a file of its
// own, so that the next write finds no room.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace quentora::test {

// False when the file could not be made or the disk never ran full.
inline bool fill_disk(const std::string& filler) {
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const std::string block(1024, 'f');
    bool full = false;
    // A flush can free blocks the file system held back: fill again until a
    // flushed round takes nothing.
    for (int round = 0; round < 50 && !full; ++round) {
        full = true;
        while (::write(fd, block.data(), block.size()) > 0) full = false;
        ::fsync(fd);
        ::syncfs(fd);
    }
    ::close(fd);
    return full;
}

}  // namespace quentora::test
