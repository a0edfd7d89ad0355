// Standard input and output when they are not the console: the bytes of
// fd 0 read in blocks, the bytes for fd 1 collected and written in blocks.
// Neither waits for the other end: the platform decides when to wait.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace quentora {

// What the program does not take is left for whoever reads the input
// next: a file is read in blocks and the part not taken is given back by
// moving the file's position back; anything else is read a byte at a time.
class StdinReader {
public:
    explicit StdinReader(int fd);
    enum class Result { byte, end, not_yet };
    // The next byte; `end` at the end of the input, `not_yet` when a read
    // now would have to wait.
    Result next(std::uint8_t& byte);
    // Bytes are read and not yet taken: the next call needs no read.
    bool has_buffered() const { return pos_ < size_; }
    // Leaves the bytes read and not taken to the next reader of the input.
    void give_back_unread();

private:
    int fd_;
    std::size_t block_;  // bytes a read asks for
    std::array<std::uint8_t, stream_block> buffer_{};
    std::size_t pos_ = 0;
    std::size_t size_ = 0;
};

class StdoutWriter {
public:
    explicit StdoutWriter(int fd) : fd_(fd) {}
    ~StdoutWriter() { flush(); }
    StdoutWriter(const StdoutWriter&) = delete;
    StdoutWriter& operator=(const StdoutWriter&) = delete;
    void put(std::uint8_t byte);
    // Write failures (a closed pipe, a full disk) are not reported.
    void flush();

private:
    int fd_;
    std::string buffer_;
};

}  // namespace quentora
