// The Windows file services on a fake file API: the same opening checks
// as ever, the new content aside until it is flushed and moved over the
// file in one step, and the old content kept whenever the save fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "support/windows_fakes.h"
#include "platform/windows/win32_files.h"

namespace quentora {
namespace {

// Drives Win32Files over an in-memory file API and checks what a save leaves on the fake disk. The
// usual path is open, cut, write, flush and close: the new content gathers in a second file, and
// the close moves it over the target. Tests steer the fake through `fs.fail`, which gives a named
// call a Win32 error code, and `fs.room`, which limits the bytes a write can take. They then look
// at the `files`, `open` and `calls` of the fake to see the content, the handles left open and the
// calls made.
const std::string target = "C:\\ANN/MQL.TXT";
// Lies in the target's directory and so on the same volume, which a move in one step needs. The
// tests look it up by this exact spelling.
const std::string aside = "C:\\ANN/~mql2A-0.tmp";

// One set of fakes per test. Tests that loop over cases reuse it, so they reset the parts a
// previous case changed.
class Win32FilesOnFakes : public ::testing::Test {
protected:
    FakeFiles fs;
    // Collects the paths Win32Files reports through its callback, in order.
    std::vector<std::string> asides;
    // Declared last because it uses `fs` and its callback fills `asides`: members are built in
    // this order and destroyed in reverse, so both outlive it.
    Win32Files files{fs, [this](const std::string& path) { asides.push_back(path); }};

    // Puts the target in place, replacing an entry already there. The default 0x20 is the plain
    // archive attribute.
    void old_file(std::uint32_t attributes = 0x20) { fs.files[target] = {"old content", attributes}; }

    // The channel layer's calls for a save of `text`: the cut, the data,
    // the move to the end, the flush, the close.
    FileError save(int handle, const std::string& text) {
        auto data = reinterpret_cast<const std::uint8_t*>(text.data());
        // This and the later early returns leave the handle open, so after a failure the caller
        // still has to close it.
        if (FileError e = files.cut_file(handle); e != FileError::none) return e;
        const FileResult<std::size_t> wrote = files.write_file(handle, data, text.size());
        if (!wrote.ok()) return wrote.error;
        // A write can report success and still take fewer bytes than asked; that counts as a full
        // disk.
        if (wrote.value != text.size()) return FileError::disk_full;
        if (FileError e = files.seek_to_end(handle); e != FileError::none) return e;
        // The flush comes before the close so that its error is known before the target is
        // replaced.
        if (FileError e = files.sync_file(handle); e != FileError::none) return e;
        // The close does the replacing, so its result decides whether the save succeeded.
        return files.close_file(handle);
    }
};

TEST_F(Win32FilesOnFakes, NewContentAsideUntilTheCloseMovesItOver) {
    old_file(0x22);  // hidden and archive
    const FileResult<int> opened = files.open_for_writing(target);
    ASSERT_TRUE(opened.ok());
    EXPECT_TRUE(files.is_disk_file(opened.value));
    // The cut must act on the file aside; the target still holds its old content two steps later.
    EXPECT_EQ(files.cut_file(opened.value), FileError::none);
    const std::string text = "new\r\n";
    files.write_file(opened.value, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    EXPECT_EQ(fs.files.at(target).content, "old content") << "untouched while aside";
    EXPECT_EQ(fs.files.at(aside).content, "new\r\n");
    EXPECT_EQ(files.sync_file(opened.value), FileError::none);
    EXPECT_EQ(files.close_file(opened.value), FileError::none);
    EXPECT_EQ(fs.files.at(target).content, "new\r\n");
    // The replacement has to take over the old file's attributes, or a save would make a hidden
    // file visible.
    EXPECT_EQ(fs.files.at(target).attributes, 0x22u);
    EXPECT_EQ(fs.files.count(aside), 0u);
    EXPECT_TRUE(fs.open.empty());
    // Two reports are expected: the path when the file aside is made, and a second one when there
    // is none left.
    EXPECT_EQ(asides, (std::vector<std::string>{aside, ""}));
}

// A refused open must leave nothing behind: no open handle, no new file and the old content
// intact. The last case also marks a limit: error 112 on making the file aside refuses the open,
// while error 5 there leads to writing in place.
TEST_F(Win32FilesOnFakes, OpeningChecksComeBeforeAnythingIsMade) {
    struct Case {
        const char* name;
        // 0x21 is read-only plus archive, 0x10 a directory.
        std::uint32_t attributes;  // 0: no such file
        std::string fail_call;
        std::uint32_t code;
        FileError expected;
    };
    const Case cases[] = {
        {"ReadOnlyAttributeForEveryUser", 0x21, "", 0, FileError::access_denied},
        {"Directory", 0x10, "", 0, FileError::access_denied},
        {"Missing", 0, "", 0, FileError::not_found},
        {"MissingDirectory", 0x20, "attributes", 3, FileError::path_not_found},
        {"HeldByAnother", 0x20, "open_existing", 32, FileError::sharing_violation},
        {"LockedByAnother", 0x20, "open_existing", 33, FileError::sharing_violation},
        {"WriteProtected", 0x20, "open_existing", 19, FileError::write_protected},
        {"AccessDenied", 0x20, "open_existing", 5, FileError::access_denied},
        {"TooManyOpen", 0x20, "open_existing", 4, FileError::too_many_open},
        {"NoRoomForTheFileAside", 0x20, "create_new", 112, FileError::directory_full},
    };
    for (const Case& c : cases) {
        // The fake is shared by the cases, so files and injected errors from the previous one must
        // go first.
        fs.files.clear();
        fs.fail.clear();
        if (c.attributes != 0) old_file(c.attributes);
        if (!c.fail_call.empty()) fs.fail[c.fail_call] = c.code;
        EXPECT_EQ(files.open_for_writing(target).error, c.expected) << c.name;
        EXPECT_TRUE(fs.open.empty()) << c.name;
        // Just the target may exist afterwards, so a leftover file aside would make the count 2.
        EXPECT_EQ(fs.files.size(), c.attributes != 0 ? 1u : 0u) << c.name;
        if (c.attributes != 0) {
            EXPECT_EQ(fs.files.at(target).content, "old content") << c.name;
        }
    }
}

TEST_F(Win32FilesOnFakes, AFailedSaveKeepsTheOldContentAndDropsTheFileAside) {
    struct Case {
        const char* name;
        std::string fail_call;
        std::uint32_t code;
        // Bytes the fake disk can still take; empty means no limit. With 4, the 14 bytes of the
        // text below do not fit.
        std::optional<std::size_t> room;
        FileError expected;
    };
    const Case cases[] = {
        {"CutRefused", "cut", 33, {}, FileError::sharing_violation},
        {"WriteRefused", "write", 29, {}, FileError::write_fault},
        {"DiskFull", "write", 112, {}, FileError::disk_full},
        {"ShortCountReportedAsSuccess", "", 0, 4, FileError::disk_full},
        {"FlushFailed", "flush", 39, {}, FileError::disk_full},
        {"ReplaceRefused", "replace", 5, {}, FileError::access_denied},
    };
    for (const Case& c : cases) {
        fs.files.clear();
        fs.fail.clear();
        old_file();
        // Assigned in each round, since an empty value also lifts the limit of the case before.
        fs.room = c.room;
        if (!c.fail_call.empty()) fs.fail[c.fail_call] = c.code;
        const FileResult<int> opened = files.open_for_writing(target);
        ASSERT_TRUE(opened.ok()) << c.name;
        // In the ReplaceRefused case save has already closed the handle, so the close that follows
        // is a second one on the same number and must do no harm.
        EXPECT_EQ(save(opened.value, "the new text\r\n"), c.expected) << c.name;
        // After a failure the channel layer closes the handle, without a flush.
        files.close_file(opened.value);
        EXPECT_EQ(fs.files.at(target).content, "old content") << c.name;
        EXPECT_EQ(fs.files.size(), 1u) << c.name << ": the file aside is gone";
        EXPECT_TRUE(fs.open.empty()) << c.name;
    }
}

// A write-out that fails while a line is printed leaves the channel open;
// the program end then writes the rest, flushes and closes normally.
TEST_F(Win32FilesOnFakes, AnEarlierFailureStillStopsTheReplaceAtTheProgramEnd) {
    // Three ways to lose data early: a refused write, a write cut short and a refused move to the
    // end.
    for (const std::string failing : {"write", "short", "seek_end"}) {
        fs.files.clear();
        old_file();
        const int handle = files.open_for_writing(target).value;
        // Room for 2 of the 10 bytes written below.
        if (failing == "short") fs.room = 2;
        else fs.fail[failing] = 29;
        const std::string text = "first part";
        // The results are ignored on purpose, since the test is about what the handle remembers of
        // them.
        files.write_file(handle, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        files.seek_to_end(handle);
        // From here on the calls succeed again, so just the remembered failure can stop the
        // replacement.
        fs.room.reset();
        fs.fail.clear();
        // The later calls report success, yet the old content stays: part of the text was lost,
        // and not even the cut at the start of save makes the handle fit for a replacement.
        EXPECT_EQ(save(handle, "rest\r\n"), FileError::none) << failing;
        EXPECT_EQ(fs.files.at(target).content, "old content") << failing;
        EXPECT_EQ(fs.files.size(), 1u) << failing;
    }
}

TEST_F(Win32FilesOnFakes, TheCloseFlushesAndReplacesOnlyOnceContentWasWritten) {
    old_file();
    const int untouched = files.open_for_writing(target).value;
    // Nothing was written, so the close drops the file aside. Replacing here would empty the
    // target.
    EXPECT_EQ(files.close_file(untouched), FileError::none);
    EXPECT_EQ(fs.files.at(target).content, "old content");
    EXPECT_EQ(fs.files.size(), 1u);

    const int handle = files.open_for_writing(target).value;
    const std::string text = "without a sync";
    files.write_file(handle, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    // The call list keeps growing through the test, so the flush at the close is measured as a
    // difference.
    const auto flushes = std::count(fs.calls.begin(), fs.calls.end(), "flush");
    EXPECT_EQ(files.close_file(handle), FileError::none);
    EXPECT_EQ(std::count(fs.calls.begin(), fs.calls.end(), "flush"), flushes + 1);
    // No cut was made, yet none of the old content is left: the file aside starts out empty.
    EXPECT_EQ(fs.files.at(target).content, "without a sync");
}

TEST_F(Win32FilesOnFakes, AFlushRefusedAtTheCloseKeepsTheOldContent) {
    old_file();
    const int handle = files.open_for_writing(target).value;
    files.write_file(handle, reinterpret_cast<const std::uint8_t*>("new"), 3);
    // Set after the write, so the close is the first to meet the error.
    fs.fail["flush"] = 112;
    // The close reports the failure but still releases the handle and removes the file aside.
    EXPECT_EQ(files.close_file(handle), FileError::disk_full);
    EXPECT_EQ(fs.files.at(target).content, "old content");
    EXPECT_EQ(fs.files.size(), 1u);
    EXPECT_TRUE(fs.open.empty());
}

TEST_F(Win32FilesOnFakes, ATakenNameForTheFileAsideTriesTheNext) {
    old_file();
    // Occupies the first name that would be tried.
    fs.files[aside] = {"someone else's", 0x20};
    const FileResult<int> opened = files.open_for_writing(target);
    ASSERT_TRUE(opened.ok());
    EXPECT_EQ(save(opened.value, "mine\r\n"), FileError::none);
    EXPECT_EQ(fs.files.at(target).content, "mine\r\n");
    // The other file must survive, so a name already taken may not be opened and overwritten.
    EXPECT_EQ(fs.files.at(aside).content, "someone else's");
}

TEST_F(Win32FilesOnFakes, ADirectoryThatTakesNoNewFileIsWrittenInPlace) {
    old_file();
    // Access denied for the new file does not fail the open; the target itself is written instead.
    fs.fail["create_new"] = 5;
    const FileResult<int> opened = files.open_for_writing(target);
    ASSERT_TRUE(opened.ok());
    EXPECT_EQ(save(opened.value, "in place\r\n"), FileError::none);
    // The cut matters here: the new text has 10 bytes and the old 11, so without it the last old
    // byte would remain.
    EXPECT_EQ(fs.files.at(target).content, "in place\r\n");
    EXPECT_EQ(std::count(fs.calls.begin(), fs.calls.end(), "replace"), 0);
}

// A second name of the file, or a link standing under the name, would be
// left pointing at the old content by a replacement.
TEST_F(Win32FilesOnFakes, AFileWithOtherNamesOrALinkUnderTheNameIsWrittenInPlace) {
    const struct {
        const char* what;
        // 0x420 is the reparse point bit 0x400 plus archive.
        std::uint32_t attributes;
        std::uint32_t links;
    } cases[] = {{"a second hard link", 0x20, 2}, {"a symbolic link", 0x420, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs.files.clear();
        fs.calls.clear();
        // The last two fields are whether it is a disk file and how many hard links it has.
        fs.files[target] = {"old content", c.attributes, true, c.links};
        const FileResult<int> opened = files.open_for_writing(target);
        ASSERT_TRUE(opened.ok());
        EXPECT_EQ(save(opened.value, "in place\r\n"), FileError::none);
        EXPECT_EQ(fs.files.at(target).content, "in place\r\n");
        // The choice falls before a file aside is made, not by making one and dropping it.
        EXPECT_EQ(std::count(fs.calls.begin(), fs.calls.end(), "create_new"), 0);
        EXPECT_EQ(std::count(fs.calls.begin(), fs.calls.end(), "replace"), 0);
    }
}

TEST_F(Win32FilesOnFakes, ADeviceIsWrittenAsItIs) {
    // The third field marks it as something other than a disk file.
    fs.files[target] = {"", 0x20, false};
    const FileResult<int> opened = files.open_for_writing(target);
    ASSERT_TRUE(opened.ok());
    EXPECT_FALSE(files.is_disk_file(opened.value));
    EXPECT_EQ(save(opened.value, "to the device\r\n"), FileError::none);
    EXPECT_EQ(std::count(fs.calls.begin(), fs.calls.end(), "create_new"), 0);
    // save does ask for a cut, but on a device that request must succeed without reaching the file
    // API.
    EXPECT_EQ(std::count(fs.calls.begin(), fs.calls.end(), "cut"), 0);
}

TEST_F(Win32FilesOnFakes, CreatedFileIsEmptyAndKeepsWhatAppearedMeanwhile) {
    const FileResult<int> made = files.create_file(target);
    ASSERT_TRUE(made.ok());
    EXPECT_EQ(files.close_file(made.value), FileError::none);
    EXPECT_EQ(fs.files.at(target).content, "");
    // Stands for content another program wrote between two calls; creating again must open the
    // file without emptying it.
    fs.files[target].content = "appeared";
    EXPECT_EQ(files.close_file(files.create_file(target).value), FileError::none);
    EXPECT_EQ(fs.files.at(target).content, "appeared");
    fs.fail["open_always"] = 112;
    // On creation, error 112 means no room for a directory entry; on a write it is reported as
    // disk_full.
    EXPECT_EQ(files.create_file(target).error, FileError::directory_full);
}

TEST_F(Win32FilesOnFakes, ReservingWhereTheFileSystemCannotIsNoFailure) {
    old_file();
    const int handle = files.open_for_writing(target).value;
    // These codes are taken as the file system lacking the service, so the save goes on without a
    // reservation.
    for (std::uint32_t code : {1u, 50u, 87u, 120u}) {
        fs.fail["reserve"] = code;
        EXPECT_EQ(files.reserve_space(handle, 512), FileError::none) << code;
    }
    fs.fail["reserve"] = 112;
    EXPECT_EQ(files.reserve_space(handle, 512), FileError::disk_full);
    // The save itself reports no error, but the failed reservation is remembered and blocks the
    // replacement.
    EXPECT_EQ(save(handle, "x"), FileError::none);
    EXPECT_EQ(fs.files.at(target).content, "old content") << "no room was found: no replace";
}

TEST_F(Win32FilesOnFakes, DriveAndDirectoryFailuresAreUnavailable) {
    EXPECT_EQ(files.current_directory().value, "C:\\ANN");
    // Error 3 is read by the call that gave it: here the drive is unavailable, while looking up a
    // file's attributes makes it path_not_found.
    fs.fail["cwd"] = 3;
    EXPECT_EQ(files.current_directory().error, FileError::drive_unavailable);
    // Not ready keeps its own meaning, unlike error 5 below, which becomes drive_unavailable and
    // not access_denied.
    fs.fail["drive"] = 21;
    EXPECT_EQ(files.check_drive(), FileError::not_ready);
    fs.fail["drive"] = 5;
    EXPECT_EQ(files.check_drive(), FileError::drive_unavailable);
}

}  // namespace
}  // namespace quentora
