/*
 * Buffers input and output, each over a descriptor it is given and does not close. The reader
 * refills its buffer only once the bytes in it have all been taken, and asks poll first so that a
 * read need not wait.
 */
#include "platform/terminal/standard_streams.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <tuple>

#include "platform/terminal/standard_handles.h"

namespace quentora {

StdinReader::StdinReader(int fd)
    : fd_(fd), block_(::lseek(fd, 0, SEEK_CUR) >= 0 ? std::tuple_size_v<decltype(buffer_)> : 1) {}

void StdinReader::give_back_unread() {
    // With 100 bytes read and 30 taken, the position moves back by 70. Marking the rest as taken
    // makes a second call do nothing.
    if (pos_ < size_ && ::lseek(fd_, -static_cast<off_t>(size_ - pos_), SEEK_CUR) >= 0) pos_ = size_;
}

StdinReader::Result StdinReader::next(std::uint8_t& byte) {
    while (pos_ == size_) {
        pollfd ready{fd_, POLLIN, 0};
        const int answer = poll(&ready, 1, 0);
        if (answer == 0) return Result::not_yet;
        if (answer < 0 && errno == EINTR) continue;
        const ssize_t count = read(fd_, buffer_.data(), block_);
        if (count > 0) {
            pos_ = 0;
            size_ = static_cast<std::size_t>(count);
        } else if (count == 0) {
            return Result::end;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // O_NONBLOCK set by whoever shares the descriptor: not the end.
            return Result::not_yet;
        } else if (errno != EINTR) {
            // Input that cannot be read any further ends as well.
            return Result::end;
        }
    }
    byte = buffer_[pos_++];
    return Result::byte;
}

void StdoutWriter::put(std::uint8_t byte) {
    buffer_ += static_cast<char>(byte);
    if (buffer_.size() >= stream_block) flush();
}

void StdoutWriter::flush() {
    if (buffer_.empty()) return;
    write_all(fd_, buffer_);
    // Emptied whether or not the write succeeded, since write_all does not say.
    buffer_.clear();
}

}  // namespace quentora
