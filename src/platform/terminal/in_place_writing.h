// Writing a file over its old content, for a save that cannot replace it:
// room for any growth is taken before the first byte changes, the new
// bytes go over the old from the start, and the file is cut to its new
// length only after the last write. So the file's own blocks are never
// given up while the new content still needs them, and a full disk finds
// out before anything is written. Answers are errno values, 0 when done.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace quentora {

// What reserving did: 0 or the errno value, and where the zeros added past
// the old end begin (the old length), or -1 when none were added.
struct Reservation {
    int err = 0;
    off_t zeros_from = -1;
};

// Room for `bytes` from the start of the file, its content kept: reserved
// where the file system can; elsewhere the file is lengthened with zeros
// past its old end, and cut back when they do not all fit. A save that
// then ends with nothing written over the old content takes them back.
Reservation reserve_in_place(int fd, std::size_t bytes);

// Cuts the file to `length`; -1 cuts nothing.
int cut_to(int fd, off_t length);

// Ends the file at its position: the cut, after the last write.
int end_at_position(int fd);

// `content` over the file from its start, reserved first, cut after and
// flushed: a save whose content is whole already.
int write_over(int fd, const std::vector<std::uint8_t>& content);

// The first `length` bytes of the file, or none when they cannot be read.
std::optional<std::vector<std::uint8_t>> content_of(int fd, off_t length);

}  // namespace quentora
