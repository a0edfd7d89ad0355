// The announcement file as the whole program writes it, from ten lines of
// redirected standard input.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/announcement_steps.h"
#include "support/scripted_platform.h"
#include "program/program.h"

namespace quentora::test {
namespace {

struct EntrySequence : ::testing::Test {
    ScriptedPlatform platform;

    int run(const std::vector<std::string>& lines) {
        platform.stdin_console = false;
        for (const std::string& line : lines) platform.stdin_bytes += line + "\r";
        return run_program(platform);
    }

    // The bytes of each write, with the cut, where it comes among them, as 0.
    std::vector<std::size_t> write_counts() const {
        std::vector<std::size_t> counts;
        for (const FileCall& call : platform.file_calls) {
            if (call.op == "cut") counts.push_back(0);
            if (call.op == "write") counts.push_back(call.count);
        }
        return counts;
    }
};

TEST_F(EntrySequence, TheTypedLinesInOrderThroughOneBuffer) {
    // 493 characters and ten line ends: the tenth LF is byte 513.
    std::vector<std::string> lines = test::ten_lines(49);
    lines[9] += std::string(3, 'z');
    platform.files[test::announcement_path].content = std::string(2000, 'o');

    EXPECT_EQ(run(lines), 0);
    EXPECT_EQ(platform.file_content(test::announcement_path), test::records_of(lines));
    EXPECT_EQ(write_counts(), (std::vector<std::size_t>{0, 512, 1}));
}

// The room reserved is what the records take, each line and its CR LF, and
// it is reserved before the old content goes.
TEST_F(EntrySequence, ReservesExactlyWhatTheRecordsTake) {
    std::vector<std::string> lines = {"", "a", "", std::string(255, 'x'), "bc"};
    lines.resize(10, "line");
    platform.files[test::announcement_path].content = "old";
    EXPECT_EQ(run(lines), 0);
    const auto& calls = platform.file_calls;
    const auto reserve = std::find_if(calls.begin(), calls.end(),
                                      [](const FileCall& c) { return c.op == "reserve"; });
    const auto first_write = std::find_if(calls.begin(), calls.end(), [](const FileCall& c) {
        return c.op == "cut" || c.op == "write";
    });
    ASSERT_NE(reserve, calls.end());
    EXPECT_LT(reserve, first_write);
    EXPECT_EQ(reserve->count, test::records_of(lines).size());
    EXPECT_EQ(reserve->count, 298u);
    EXPECT_EQ(platform.file_content(test::announcement_path), test::records_of(lines));
}

// Data the disk did not take when flushed is a failed write: reported, the
// handle closed, nothing written after it.
TEST_F(EntrySequence, FlushThatFailsIsADeviceErrorAndEndsTheSave) {
    platform.fault = [](const FileCall& call) {
        return call.op == "sync" ? FileError::device_error : FileError::none;
    };
    platform.stdout_console = false;
    EXPECT_EQ(run(test::ten_lines(3)), 255);
    EXPECT_NE(platform.stdout_bytes.find("\r\nDevice I/O error in module QUENTORA"),
              std::string::npos);
    const auto& calls = platform.file_calls;
    const auto sync = std::find_if(calls.begin(), calls.end(),
                                   [](const FileCall& c) { return c.op == "sync"; });
    ASSERT_NE(sync, calls.end());
    ASSERT_EQ(std::next(sync) + 1, calls.end()) << "only the handle's close follows";
    EXPECT_EQ(std::next(sync)->op, "close");
}

// On a host that replaces the file as a whole, the whole run: a flush that
// fails is a device error and leaves the old file; a save that completes,
// the new.
TEST_F(EntrySequence, ReplacedFileKeepsItsOldContentUnlessTheSaveCompletes) {
    struct Case {
        const char* op;  // the call that fails, or none
        FileError error;
        int status;
        std::string_view words;
        bool replaced;
    };
    const Case cases[] = {
        {"", FileError::none, 0, "", true},
        {"sync", FileError::device_error, 255, "Device I/O error", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        platform = ScriptedPlatform{};
        platform.replaces = true;
        platform.stdout_console = false;
        platform.files[test::announcement_path].content = "old";
        const std::string op = c.op;
        const FileError error = c.error;
        platform.fault = [op, error](const FileCall& call) {
            return call.op == op ? error : FileError::none;
        };
        const auto lines = test::ten_lines(3);
        EXPECT_EQ(run(lines), c.status);
        EXPECT_EQ(platform.file_content(test::announcement_path),
                  c.replaced ? test::records_of(lines) : "old");
        if (c.status != 0) {
            EXPECT_NE(platform.stdout_bytes.find("\r\n" + std::string(c.words) + " in module"),
                      std::string::npos);
        }
    }
}

TEST_F(EntrySequence, ReadOnlyFileEndsTheRunUnchanged) {
    platform.files[test::announcement_path] = ScriptedFile{"old\r\n", true};
    EXPECT_EQ(run(test::ten_lines(3)), 255);
    EXPECT_EQ(platform.file_content(test::announcement_path), "old\r\n");
}

}  // namespace
}  // namespace quentora::test
