// The channel operations on a host that saves by replacement: whichever
// file call fails, and however, the file holds the old content or the new,
// and the program reports a failure exactly when it holds the old.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "support/announcement_steps.h"

namespace quentora {
namespace {

// Two 512-byte write-outs and a rest: the cut, three data writes.
const std::vector<std::string> lines = test::ten_lines(110);
const std::string old_content = "old announcement\r\n";

struct Save {
    int failure = 0;
    std::string held;
    std::size_t calls = 0;
};

// The save on a replacing host whose `failing`-th file call (none when out
// of range) answers `error`.
Save save_failing(std::size_t failing, FileError error) {
    test::AnnouncementProgram program;
    ScriptedPlatform& host = program.platform;
    host.replaces = true;
    host.files[test::announcement_path].content = old_content;
    host.fault = [&host, failing, error](const FileCall&) {
        return host.file_calls.size() == failing ? error : FileError::none;
    };
    Save s;
    s.failure = test::write_announcement(program.p, lines);
    s.held = host.file_content(test::announcement_path);
    s.calls = host.file_calls.size();
    return s;
}

TEST(ChannelsReplacement, EveryFailingCallKeepsTheOldFileAndIsReported) {
    const Save clean = save_failing(static_cast<std::size_t>(-1), FileError::none);
    ASSERT_EQ(clean.failure, 0);
    ASSERT_EQ(clean.held, test::records_of(lines));
    for (std::size_t k = 0; k < clean.calls; ++k) {
        for (const FileError error :
             {FileError::disk_full, FileError::device_error, FileError::access_denied}) {
            SCOPED_TRACE(testing::Message() << "call " << k << " fails with "
                                            << static_cast<int>(error));
            const Save s = save_failing(k, error);
            EXPECT_NE(s.failure, 0);
            EXPECT_EQ(s.held, old_content);
        }
    }
}

// A full disk answers with a short count, not an error: the same holds.
TEST(ChannelsReplacement, ShortWriteKeepsTheOldFile) {
    for (const bool can_reserve : {true, false}) {
        SCOPED_TRACE(can_reserve ? "reserving" : "no reservation");
        test::AnnouncementProgram program;
        program.platform.replaces = true;
        program.platform.can_reserve = can_reserve;
        program.platform.files[test::announcement_path].content = old_content;
        program.platform.disk_capacity = old_content.size() + 700;
        EXPECT_EQ(test::write_announcement(program.p, lines), 61);
        EXPECT_EQ(program.platform.file_content(test::announcement_path), old_content);
    }
}

}  // namespace
}  // namespace quentora
