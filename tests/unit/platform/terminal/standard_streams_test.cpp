/*
 * Runs StdinReader and StdoutWriter against real pipes and a temporary file. Each test makes a
 * Pipe, hands one end to the class under test and works the other end itself. The input tests pin
 * down what next answers while a pipe is empty, filled or closed, and what a following reader
 * still finds. The output test drains the pipe from a second thread while the writer fills it.
 */
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/terminal/standard_streams.h"

namespace quentora {
namespace {

struct Pipe {
    Pipe() {
        std::array<int, 2> fds{};
        EXPECT_EQ(pipe(fds.data()), 0);
        read_end = fds[0];
        write_end = fds[1];
    }
    ~Pipe() {
        close_write();
        close(read_end);
    }
    void put(const std::string& bytes) const {
        EXPECT_EQ(write(write_end, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    void close_write() {
        // Setting the end to -1 lets the destructor call this again after a test has closed early;
        // a second close of the same number could hit a descriptor opened since.
        if (write_end >= 0) close(write_end);
        write_end = -1;
    }
    int read_end = -1;
    int write_end = -1;
};

// Stops at the first answer other than byte, so not_yet and end look alike here; a caller who
// cares must ask next once more.
std::string read_all(StdinReader& reader) {
    std::string got;
    std::uint8_t byte = 0;
    while (reader.next(byte) == StdinReader::Result::byte) got += static_cast<char>(byte);
    return got;
}

// Whoever shares a pipe may set O_NONBLOCK on it; an empty pipe is then no
// end of the input, only input that has not come yet.
TEST(StandardStreamsStdin, AnEmptyPipeIsNotTheEndOnlyAClosedOneIs) {
    Pipe pipe;
    fcntl(pipe.read_end, F_SETFL, fcntl(pipe.read_end, F_GETFL) | O_NONBLOCK);
    StdinReader reader(pipe.read_end);
    std::uint8_t byte = 0;
    EXPECT_EQ(reader.next(byte), StdinReader::Result::not_yet);
    pipe.put("ab\r");
    EXPECT_EQ(read_all(reader), "ab\r");
    EXPECT_EQ(reader.next(byte), StdinReader::Result::not_yet);
    pipe.put("c");
    pipe.close_write();
    EXPECT_EQ(read_all(reader), "c");
    EXPECT_EQ(reader.next(byte), StdinReader::Result::end);
    EXPECT_EQ(reader.next(byte), StdinReader::Result::end);
}

TEST(StandardStreamsStdin, ReadsPastItsBufferAndKeepsEveryByteValue) {
    Pipe pipe;
    std::string sent;
    for (int i = 0; i < 5000; ++i) sent += static_cast<char>(i % 256);
    StdinReader reader(pipe.read_end);
    pipe.put(sent);
    pipe.close_write();
    EXPECT_EQ(read_all(reader), sent);
}

// Input shared with a following reader: what was not taken stays for it,
// from a pipe and from a file alike.
TEST(StandardStreamsStdin, WhatIsNotTakenIsLeftForTheNextReader) {
    const auto take_three = [](int fd) {
        StdinReader reader(fd);
        std::string got;
        std::uint8_t byte = 0;
        for (int i = 0; i < 3 && reader.next(byte) == StdinReader::Result::byte; ++i) got += static_cast<char>(byte);
        // Without this, bytes the reader had taken beyond the third would be missing from the
        // plain read that follows.
        reader.give_back_unread();
        return got;
    };
    const auto rest = [](int fd) {
        std::array<char, 64> buffer{};
        const ssize_t count = read(fd, buffer.data(), buffer.size());
        return std::string(buffer.data(), count > 0 ? static_cast<std::size_t>(count) : 0);
    };
    Pipe pipe;
    pipe.put("abcdef");
    pipe.close_write();
    EXPECT_EQ(take_three(pipe.read_end), "abc");
    EXPECT_EQ(rest(pipe.read_end), "def");
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    const int fd = fileno(file);
    ASSERT_EQ(write(fd, "uvwxyz", 6), 6);
    // The write left the file offset at 6, where a reader would meet the end at once.
    ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
    EXPECT_EQ(take_three(fd), "uvw");
    EXPECT_EQ(rest(fd), "xyz");
    std::fclose(file);
}

// Standard output may be a non-blocking pipe someone else made: a full
// pipe means waiting, not losing what does not fit.
TEST(StandardStreamsStdout, AFullNonBlockingPipeLosesNothing) {
    Pipe pipe;
    fcntl(pipe.write_end, F_SETFL, fcntl(pipe.write_end, F_GETFL) | O_NONBLOCK);
    std::string sent;
    for (int i = 0; i < 300000; ++i) sent += static_cast<char>('a' + i % 26);
    std::string received;
    // The 300000 bytes exceed the 65536 a Linux pipe holds by default, so someone must read
    // meanwhile or the writer would wait forever.
    std::thread reader([&] {
        std::array<char, 4096> chunk{};
        ssize_t count = 0;
        while ((count = read(pipe.read_end, chunk.data(), chunk.size())) > 0)
            received.append(chunk.data(), static_cast<std::size_t>(count));
    });
    {
        StdoutWriter writer(pipe.write_end);
        for (char c : sent) writer.put(static_cast<std::uint8_t>(c));
    }
    // Closing comes after the writer's scope has ended and before the join: the thread's loop
    // stops when read returns 0, which needs the write end closed.
    pipe.close_write();
    reader.join();
    EXPECT_EQ(received, sent);
}

}  // namespace
}  // namespace quentora
