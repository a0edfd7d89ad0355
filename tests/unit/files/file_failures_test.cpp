// Every way writing the announcement file can fail: the failure number,
// the channel afterwards, and what the file holds once the program end has
// closed what was left open.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "support/announcement_steps.h"
#include "support/scripted_platform.h"

namespace quentora {
namespace {

using test::announcement_path;
using test::records_of;

// The `occurrence`-th call of `op` (1-based) answers `error`. The cut is a
// call of its own: for a content within one buffer, the cut comes first,
// then write 1, the data.
struct Fault {
    std::string op;
    int occurrence = 1;
    FileError error = FileError::none;
};

enum class Held { unchanged, absent, empty, new_content, new_prefix };

struct FailureCase {
    const char* name;
    std::vector<Fault> faults;
    int failure;  // the failure that ends the run: the last one raised
    Held held;
    std::size_t prefix = 0;     // for new_prefix
    bool old_file = true;
    std::size_t line_length = 20;  // ten lines of this
    // Whether the failing step left channel 1 open for the program end to
    // close, rather than closing its handle at once.
    bool left_open = false;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

const std::string old_content = std::string(2000, 'o') + "\r\n";

const FailureCase failure_cases[] = {
    // opening
    {"OpenPathNotFound", {{"open", 1, FileError::path_not_found}}, 76, Held::unchanged},
    {"OpenTooManyFiles", {{"open", 1, FileError::too_many_open}}, 67, Held::unchanged},
    {"OpenAccessDenied", {{"open", 1, FileError::access_denied}}, 75, Held::unchanged},
    {"OpenSharingViolation", {{"open", 1, FileError::sharing_violation}}, 70, Held::unchanged},
    {"OpenWriteProtected", {{"open", 1, FileError::write_protected}}, 70, Held::unchanged},
    {"OpenDriveUnavailable", {{"open", 1, FileError::drive_unavailable}}, 68, Held::unchanged},
    {"OpenNotReady", {{"open", 1, FileError::not_ready}}, 71, Held::unchanged},
    {"OpenMediaUnknown", {{"open", 1, FileError::media_unknown}}, 72, Held::unchanged},
    {"OpenWriteFault", {{"open", 1, FileError::write_fault}}, 25, Held::unchanged},
    {"OpenUnitUnknown", {{"open", 1, FileError::unit_unknown}}, 68, Held::unchanged},
    {"OpenDeviceError", {{"open", 1, FileError::device_error}}, 57, Held::unchanged},
    {"OpenOtherRefusal", {{"open", 1, FileError::other}}, 67, Held::unchanged},
    // creating, and opening the new file again
    {"CreatePathNotFound", {{"create", 1, FileError::path_not_found}}, 76, Held::absent, 0, false},
    {"CreateAccessDenied", {{"create", 1, FileError::access_denied}}, 75, Held::absent, 0, false},
    {"CreateDirectoryFull", {{"create", 1, FileError::directory_full}}, 67, Held::absent, 0, false},
    {"CreateNotFound", {{"create", 1, FileError::not_found}}, 53, Held::absent, 0, false},
    {"CreateOtherRefusal", {{"create", 1, FileError::other}}, 67, Held::absent, 0, false},
    {"ClosingTheNewFileFails", {{"close", 1, FileError::device_error}}, 57, Held::empty, 0, false},
    {"ReopenNotFound", {{"open", 2, FileError::not_found}}, 53, Held::empty, 0, false},
    {"ReopenAccessDenied", {{"open", 2, FileError::access_denied}}, 75, Held::empty, 0, false},
    {"ReopenSharingViolation", {{"open", 2, FileError::sharing_violation}}, 70, Held::empty, 0, false},
    // reserving room
    {"ReserveDiskFull", {{"reserve", 1, FileError::disk_full}}, 61, Held::unchanged},
    {"ReserveDiskFullNewFile", {{"reserve", 1, FileError::disk_full}}, 61, Held::empty, 0, false},
    {"ReserveDeviceError", {{"reserve", 1, FileError::device_error}}, 57, Held::unchanged},
    // writing out at closing
    {"CutFails", {{"cut", 1, FileError::device_error}}, 57, Held::unchanged},
    {"CutSharingViolation", {{"cut", 1, FileError::sharing_violation}}, 70, Held::unchanged},
    {"DataWriteIoError", {{"write", 1, FileError::device_error}}, 57, Held::empty},
    {"DataWriteAccessDenied", {{"write", 1, FileError::access_denied}}, 75, Held::empty},
    {"DataWriteOtherRefusal", {{"write", 1, FileError::other}}, 75, Held::empty},
    {"DataWriteDiskFull", {{"write", 1, FileError::disk_full}}, 61, Held::empty},
    {"DataWriteNotReady", {{"write", 1, FileError::not_ready}}, 71, Held::empty},
    {"FlushIoError", {{"sync", 1, FileError::device_error}}, 57, Held::new_content},
    {"FlushDiskFull", {{"sync", 1, FileError::disk_full}}, 61, Held::new_content},
    {"MoveToEndFails", {{"seek_end", 1, FileError::other}}, 63, Held::new_content, 0, true, 20, true},
    {"MoveToEndFailsTwice",
     {{"seek_end", 1, FileError::device_error}, {"seek_end", 2, FileError::device_error}},
     63, Held::new_content, 0, true, 20, true},
    {"CloseFails", {{"close", 1, FileError::device_error}}, 57, Held::new_content},
    {"CloseSharingViolation", {{"close", 1, FileError::sharing_violation}}, 70, Held::new_content},
    // a write-out forced by a full buffer while printing (ten lines of 100)
    {"ForcedDataWriteFails", {{"write", 1, FileError::device_error}}, 57, Held::empty, 0, true,
     100, true},
    {"ForcedDataWriteDiskFull", {{"write", 1, FileError::disk_full}}, 61, Held::empty, 0, true,
     100, false},
    // The cut fails while printing; the end cuts before it writes the buffer.
    {"ForcedCutFails", {{"cut", 1, FileError::device_error}}, 57, Held::new_prefix, 512, true,
     100, true},
    {"ForcedCutFailsAgainAtTheEnd",
     {{"cut", 1, FileError::device_error}, {"cut", 2, FileError::device_error}}, 57,
     Held::unchanged, 0, true, 100, true},
    {"WriteAtClosingAfterAForcedOneFails", {{"write", 2, FileError::device_error}}, 57,
     Held::new_prefix, 512, true, 100, false},
    // The buffer of the failed write was emptied: the end does not write it again.
    {"ForcedDataWriteIsNotRepeatedAtTheEnd",
     {{"write", 1, FileError::device_error}, {"write", 2, FileError::device_error}}, 57,
     Held::empty, 0, true, 100, true},
};

struct FileFailures : ::testing::TestWithParam<FailureCase>, test::AnnouncementProgram {
    std::optional<std::size_t> first_fault;  // index in file_calls of the first failed call

    void script(const std::vector<Fault>& faults) {
        platform.fault = [this, faults, seen = std::map<std::string, int>{}](const FileCall& call) mutable {
            const int n = ++seen[call.op];
            for (const Fault& f : faults) {
                if (f.op != call.op || f.occurrence != n) continue;
                if (!first_fault) first_fault = platform.file_calls.size();
                return f.error;
            }
            return FileError::none;
        };
    }

    // The failing call was followed by another call than closing its handle:
    // the channel was left to the program end.
    bool channel_left_open() const {
        if (!first_fault || *first_fault + 1 >= platform.file_calls.size()) return false;
        return platform.file_calls[*first_fault + 1].op != "close";
    }

    // Every handle that was handed out has been closed.
    bool handles_all_closed() const {
        int opened = 0;
        int closed = 0;
        for (const FileCall& call : platform.file_calls) {
            if ((call.op == "open" || call.op == "create") && call.result == FileError::none) ++opened;
            if (call.op == "close") ++closed;
        }
        return opened == closed;
    }
};

TEST_P(FileFailures, FailureNumberAndWhatTheFileHolds) {
    const FailureCase& c = GetParam();
    if (c.old_file) platform.files[announcement_path].content = old_content;
    script(c.faults);
    const auto lines = test::ten_lines(c.line_length);

    const int failure = test::write_announcement(p, lines);

    EXPECT_EQ(failure, c.failure);
    EXPECT_EQ(channel_left_open(), c.left_open);
    EXPECT_EQ(p.files.channels.open, nullptr);
    EXPECT_TRUE(handles_all_closed());
    const std::string content = records_of(lines);
    const auto file = platform.files.find(announcement_path);
    switch (c.held) {
        case Held::absent: EXPECT_EQ(file, platform.files.end()); break;
        case Held::unchanged: EXPECT_EQ(platform.file_content(announcement_path), old_content); break;
        case Held::empty:
            ASSERT_NE(file, platform.files.end());
            EXPECT_EQ(file->second.content, "");
            break;
        case Held::new_content: EXPECT_EQ(platform.file_content(announcement_path), content); break;
        case Held::new_prefix:
            EXPECT_EQ(platform.file_content(announcement_path), content.substr(0, c.prefix));
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, FileFailures, ::testing::ValuesIn(failure_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- failures that come from the state of the file system ----

struct FileFailuresFromFileSystem : ::testing::Test, test::AnnouncementProgram {};

TEST_F(FileFailuresFromFileSystem, ReadOnlyFileIsRefusedAndKept) {
    platform.files[announcement_path] = ScriptedFile{"old\r\n", true};
    EXPECT_EQ(test::write_announcement(p, test::ten_lines(4)), 75);
    EXPECT_EQ(platform.file_content(announcement_path), "old\r\n");
    EXPECT_EQ(p.files.channels.open, nullptr);
}

TEST_F(FileFailuresFromFileSystem, DirectoryOfThatNameIsRefused) {
    platform.files[announcement_path] = ScriptedFile{"", false, true};
    EXPECT_EQ(test::write_announcement(p, test::ten_lines(4)), 75);
}

TEST_F(FileFailuresFromFileSystem, DriveOrDirectoryUnavailable) {
    const struct {
        FileError drive, directory;
        int failure;
    } cases[] = {
        {FileError::drive_unavailable, FileError::none, 68},
        {FileError::not_ready, FileError::none, 71},
        {FileError::none, FileError::drive_unavailable, 68},
        {FileError::none, FileError::other, 68},
        {FileError::none, FileError::device_error, 57},
    };
    for (const auto& c : cases) {
        test::AnnouncementProgram fresh;
        fresh.platform.drive_error = c.drive;
        fresh.platform.cwd_error = c.directory;
        EXPECT_EQ(test::write_announcement(fresh.p, test::ten_lines(1)), c.failure);
        EXPECT_TRUE(fresh.platform.file_calls.empty());
    }
}

// Room for only part of the content, on a file system that cannot reserve:
// the cut comes first, so what fitted is all the file holds.
TEST_F(FileFailuresFromFileSystem, FullDiskWithoutReservingKeepsThePartThatFitted) {
    platform.can_reserve = false;
    platform.disk_capacity = 700;
    platform.files[announcement_path].content = std::string(600, 'o');
    const auto lines = test::ten_lines(100);
    EXPECT_EQ(test::write_announcement(p, lines), 61);
    EXPECT_EQ(p.files.channels.open, nullptr);  // the handle went before the report
    EXPECT_EQ(platform.file_content(announcement_path), records_of(lines).substr(0, 700));
}

// With room reserved first, a disk too small for the new content ends the
// run before the old content is touched.
TEST_F(FileFailuresFromFileSystem, FullDiskFoundByReservingKeepsTheOldContent) {
    platform.disk_capacity = 700;
    platform.files[announcement_path].content = std::string(600, 'o');
    EXPECT_EQ(test::write_announcement(p, test::ten_lines(100)), 61);
    EXPECT_EQ(platform.file_content(announcement_path), std::string(600, 'o'));
    for (const FileCall& call : platform.file_calls) {
        EXPECT_NE(call.op, "cut");
        EXPECT_NE(call.op, "write");
    }
}

TEST_F(FileFailuresFromFileSystem, ContentThatFitsExactlyIsWritten) {
    const auto lines = test::ten_lines(100);
    platform.disk_capacity = records_of(lines).size();
    platform.files[announcement_path].content = std::string(600, 'o');
    EXPECT_EQ(test::write_announcement(p, lines), 0);
    EXPECT_EQ(platform.file_content(announcement_path), records_of(lines));
}

}  // namespace
}  // namespace quentora
