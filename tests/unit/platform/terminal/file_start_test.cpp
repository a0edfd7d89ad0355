// The start of a small file: read to its end or to the limit, files under
// /proc (whose size reads as 0) included; none, and no wait, for what is no
// regular file or cannot be read.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/terminal/file_start.h"

namespace quentora {
namespace {

class FileStart : public testing::Test {
protected:
    // A failed ASSERT here is fatal, so the test body does not run on a half-made folder.
    void SetUp() override {
        std::string pattern = testing::TempDir() + "quentora_file_start_XXXXXX";
        // mkdtemp writes the real name over the X's in place, so it needs the string's own
        // writable buffer, and the path is taken only afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        // The temporary stream closes at the end of this statement, so all 10000 bytes are in the
        // file before a test reads it.
        std::ofstream(dir_ / "text", std::ios::binary) << std::string(10000, 'x');
        ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string path(const char* name) const { return (dir_ / name).string(); }

    std::filesystem::path dir_;
};

TEST_F(FileStart, ReadsARegularFileToItsEndOrTheLimitAndNothingElse) {
    const struct {
        const char* what;
        std::string path;
        std::size_t limit;
        std::optional<std::size_t> size;
    } cases[] = {
        {"a file shorter than the limit, past one block", path("text"), 65536, 10000},
        {"a file longer than the limit", path("text"), 5000, 5000},
        {"no limit", path("text"), std::string::npos, 10000},
        {"a FIFO without a writer", path("fifo"), 65536, std::nullopt},
        {"a folder", dir_.string(), 65536, std::nullopt},
        {"a missing file", path("missing"), 65536, std::nullopt},
    };
    // The FIFO row would hang the test if the reader opened it blocking, since no writer ever
    // comes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<std::string> text = read_file_start(c.path.c_str(), c.limit);
        // Fatal on a mismatch, so the size below is dereferenced only when the row has one.
        ASSERT_EQ(text.has_value(), c.size.has_value());
        if (text) {
            EXPECT_EQ(text->size(), *c.size);
            EXPECT_EQ(text->find_first_not_of('x'), std::string::npos);
        }
    }
}

// The first field of this file is the reader's own process ID, ended by a space, which makes the
// content checkable without knowing the rest.
TEST_F(FileStart, ReadsAProcFileThatGivesNoSize) {
    const std::optional<std::string> text = read_file_start("/proc/self/stat", 65536);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->substr(0, text->find(' ')), std::to_string(::getpid()));
}

}  // namespace
}  // namespace quentora
