// The announcement file as the whole program writes it, from ten lines of
// redirected standard input.
#include <gtest/gtest.h>

#include "announcement_steps.h"
#include "support/scripted_platform.h"
#include "program/startup.h"

namespace quentora {
namespace {

struct AnnouncementSequence : ::testing::Test {
    ScriptedPlatform platform;

    int run(const std::vector<std::string>& lines) {
        platform.stdin_console = false;
        for (const std::string& line : lines) platform.stdin_bytes += line + "\r";
        return run_program(platform);
    }

    std::vector<std::size_t> write_counts() const {
        std::vector<std::size_t> counts;
        for (const FileCall& call : platform.file_calls)
            if (call.op == "write") counts.push_back(call.count);
        return counts;
    }
};

TEST_F(AnnouncementSequence, TheTypedLinesInOrderThroughOneBuffer) {
    // 493 characters and ten line ends: the tenth LF is byte 513.
    std::vector<std::string> lines = test::ten_lines(49);
    lines[9] += std::string(3, 'z');
    platform.files[test::announcement_path].content = std::string(2000, 'o');

    EXPECT_EQ(run(lines), 0);
    EXPECT_EQ(platform.file_content(test::announcement_path), test::records_of(lines));
    EXPECT_EQ(write_counts(), (std::vector<std::size_t>{0, 512, 1}));
}

TEST_F(AnnouncementSequence, ReadOnlyFileEndsTheRunUnchanged) {
    platform.files[test::announcement_path] = ScriptedFile{"old\r\n", true};
    EXPECT_EQ(run(test::ten_lines(3)), 255);
    EXPECT_EQ(platform.file_content(test::announcement_path), "old\r\n");
}

}  // namespace
}  // namespace quentora
