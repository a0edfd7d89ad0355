// The announcement file's content and the writes that produce it.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "support/announcement_steps.h"
#include "support/scripted_platform.h"

namespace quentora {
namespace {

using test::announcement_path;
using test::records_of;

// Follows the bytes of an announcement from the print calls through the channel's buffer into the
// scripted file, and checks both the final content and the calls that carried it there. A save
// opens the file, reserves room, selects the channel and prints for each line, then closes. The
// first write-out is preceded by the cut of the old content; a full buffer is written only once a
// further byte needs its place. Closing writes the rest, moves to the end, flushes and closes the
// handle. The fixture's helper reduces the call log to byte counts, so that a pattern can be
// compared as a plain list.
struct ChannelsWriting : ::testing::Test, test::AnnouncementProgram {

    // The bytes of each write in calls [from, to), with the cut, where it
    // comes among them, as 0: nothing written, the old content cut off.
    std::vector<std::size_t> write_counts(std::size_t from, std::size_t to) const {
        std::vector<std::size_t> counts;
        // The range is half open, so one index can end the printing part of the log and start the
        // closing part without counting a call twice.
        for (std::size_t i = from; i < to; ++i) {
            const FileCall& call = platform.file_calls[i];
            if (call.op == "cut") counts.push_back(0);
            if (call.op == "write") counts.push_back(call.count);
        }
        return counts;
    }
};

// ---- content ----

struct ContentCase {
    const char* name;
    // Without a value there is no file beforehand, and the save has to create it.
    std::optional<std::string> existing;
    std::vector<std::string> lines;
};

// GoogleTest finds this overload by the argument's type and shows the name in its messages instead
// of the raw bytes of the case.
void PrintTo(const ContentCase& c, std::ostream* os) { *os << c.name; }

// The other nine lines stay empty; k has to be below 10.
std::vector<std::string> with_line(std::size_t k, std::string line) {
    std::vector<std::string> lines(10);
    lines[k] = std::move(line);
    return lines;
}

std::string all_bytes_but_cr_lf() {
    std::string s;
    // The counter is an int because an unsigned char could never reach 256 and the loop would not
    // end. Values 1 to 255 without CR and LF give 253 bytes, so the result still fits the longest
    // line used here, 255.
    for (int b = 1; b < 256; ++b)
        if (b != '\r' && b != '\n' && s.size() < 255) s += static_cast<char>(b);
    return s;
}

// The literal "a\x1A" "b" is split because a hex escape takes every hex digit that follows it, and
// b is one. The replaced files differ in both directions: 3000 old bytes against 70 new ones, and
// 3 against 2020.
const ContentCase content_cases[] = {
    {"TenEmptyLines", std::nullopt, std::vector<std::string>(10)},
    {"LongestLineIsOneRecord", std::nullopt, with_line(3, std::string(255, 'x'))},
    {"LongerOldFileLeavesNoOldBytes", std::string(3000, 'o'), test::ten_lines(5)},
    {"EofByteAndHighBytesUnchanged", std::nullopt,
     {"a\x1A" "b", "\x1A", "\x80\xFF\xE9", all_bytes_but_cr_lf(), "", "", "", "", "", "\x1A"}},
    {"ShorterOldFileIsReplaced", std::string("old"), test::ten_lines(200)},
};

struct ChannelsWritingContent : ChannelsWriting, ::testing::WithParamInterface<ContentCase> {};

TEST_P(ChannelsWritingContent, FileHoldsExactlyTheTenRecords) {
    const ContentCase& c = GetParam();
    if (c.existing) platform.files[announcement_path].content = *c.existing;

    ASSERT_EQ(test::write_announcement(p, c.lines), 0);

    const std::string content = platform.file_content(announcement_path);
    EXPECT_EQ(content, records_of(c.lines));
    // Ten CR LF pairs are 20 bytes. The size is added up here from the lines themselves, as a
    // check that does not lean on records_of.
    std::size_t size = 20;
    for (const std::string& line : c.lines) size += line.size();
    EXPECT_EQ(content.size(), size);
    EXPECT_EQ(content.substr(content.size() - 2), "\r\n");
    EXPECT_EQ(p.files.channels.open, nullptr);
    EXPECT_EQ(p.files.channels.selected, 0);
}

// The case names become part of the test names, so they have to be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Contents, ChannelsWritingContent, ::testing::ValuesIn(content_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChannelsWriting, TenEmptyLinesAreTwentyBytesOfLineEnds) {
    ASSERT_EQ(test::write_announcement(p, std::vector<std::string>(10)), 0);
    std::string expected;
    // The bytes are spelled out instead of taken from records_of, so a wrong line end in that
    // helper could not hide here.
    for (int k = 0; k < 10; ++k) expected += "\x0D\x0A";
    EXPECT_EQ(platform.file_content(announcement_path), expected);
}

TEST_F(ChannelsWriting, NewFileIsCreatedClosedAndOpenedAgain) {
    ASSERT_EQ(test::write_announcement(p, test::ten_lines(3)), 0);
    std::vector<std::string> ops;
    for (const FileCall& call : platform.file_calls) ops.push_back(call.op);
    const std::vector<std::string> expected = {"open",  "create", "close", "open",
                                               "reserve", "cut", "write", "seek_end",
                                               "sync",  "close"};
    EXPECT_EQ(ops, expected);
    // This answer is what leads to the create. The new file's handle is then closed and the file
    // opened again, so the rest of the save runs as for a file that existed.
    EXPECT_EQ(platform.file_calls[0].result, FileError::not_found);
    EXPECT_EQ(platform.file_calls[1].path, announcement_path);
    EXPECT_FALSE(platform.files.at(announcement_path).read_only);
}

TEST_F(ChannelsWriting, ReserveAsksForTheWholeContentBeforeAnyWrite) {
    platform.files[announcement_path].content = "old";
    const auto lines = test::ten_lines(30);
    ASSERT_EQ(test::write_announcement(p, lines), 0);
    const auto reserve = std::find_if(platform.file_calls.begin(), platform.file_calls.end(),
                                      [](const FileCall& c) { return c.op == "reserve"; });
    const auto first_write = std::find_if(
        platform.file_calls.begin(), platform.file_calls.end(),
        [](const FileCall& c) { return c.op == "cut" || c.op == "write"; });
    ASSERT_NE(reserve, platform.file_calls.end());
    // The cut counts as a write here: if it came before the reservation, a full disk would be
    // noticed only after the old content was gone.
    EXPECT_LT(reserve, first_write);
    EXPECT_EQ(reserve->count, records_of(lines).size());
}

// ---- the write pattern ----

struct PatternCase {
    const char* name;
    std::size_t total;  // bytes of content
    std::vector<std::size_t> writes_while_printing;
    std::vector<std::size_t> writes_at_closing;
};

void PrintTo(const PatternCase& c, std::ostream* os) { *os << c.name; }

// A buffer that is exactly full stays put: 512 bytes are written at closing, while the 513th byte
// forces the cut and a write of 512 during printing and leaves 1 for the closing.
const PatternCase pattern_cases[] = {
    {"TwentyBytes", 20, {}, {0, 20}},
    {"ExactlyOneBuffer", 512, {}, {0, 512}},
    {"OneByteMore", 513, {0, 512}, {1}},
    {"ExactlyTwoBuffers", 1024, {0, 512}, {512}},
    {"TwoBuffersAndABit", 1030, {0, 512, 512}, {6}},
};

// Ten lines, together with their line ends `total` bytes.
std::vector<std::string> lines_totalling(std::size_t total) {
    std::vector<std::string> lines(10);
    // The total has to be at least 20, or this unsigned subtraction wraps, and at most 2570, which
    // is ten lines of 255 with their ends. For 513, the 493 left become lines of 255 and 238
    // characters and eight empty ones.
    std::size_t rest = total - 20;
    for (std::string& line : lines) {
        const std::size_t n = std::min<std::size_t>(rest, 255);
        line.assign(n, 'q');
        rest -= n;
    }
    return lines;
}

struct ChannelsWritingPattern : ChannelsWriting, ::testing::WithParamInterface<PatternCase> {};

TEST_P(ChannelsWritingPattern, OneCutThenOneWritePerStartedBuffer) {
    const PatternCase& c = GetParam();
    const auto lines = lines_totalling(c.total);
    ASSERT_EQ(records_of(lines).size(), c.total);
    open_for_output(p.files, "mql.txt", 1);
    reserve_for_output(p.files, 1, c.total);
    // Taken after opening and reserving, so that their calls stay out of the printing part.
    const std::size_t before_printing = platform.file_calls.size();
    test::print_lines(p, lines);
    const std::size_t before_closing = platform.file_calls.size();
    close_channels(p.files, {1});

    EXPECT_EQ(write_counts(before_printing, before_closing), c.writes_while_printing);
    EXPECT_EQ(write_counts(before_closing, platform.file_calls.size()), c.writes_at_closing);
    EXPECT_EQ(platform.file_content(announcement_path), records_of(lines));
}

INSTANTIATE_TEST_SUITE_P(Patterns, ChannelsWritingPattern, ::testing::ValuesIn(pattern_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChannelsWriting, The513thByteIsTheTenthLineEnd) {
    const auto lines = lines_totalling(513);
    open_for_output(p.files, "mql.txt", 1);
    // Nine lines are 493 characters and 18 bytes of line ends, 511 in all, so one byte of the
    // buffer is still free.
    test::print_lines(p, {lines.begin(), lines.begin() + 9});
    EXPECT_TRUE(write_counts(0, platform.file_calls.size()).empty());
    select_channel(p.files, 1);
    print_line_to_channel(p.files, lines[9]);
    EXPECT_EQ(write_counts(0, platform.file_calls.size()), (std::vector<std::size_t>{0, 512}));
    // The tenth line is empty: its CR fills the buffer as byte 512, and its LF forces the
    // write-out and is left alone in the emptied buffer.
    EXPECT_EQ(p.files.channels.open->fill_count, 1);
}

TEST_F(ChannelsWriting, ClosingWritesOutMovesToTheEndFlushesThenCloses) {
    ASSERT_EQ(test::write_announcement(p, test::ten_lines(1)), 0);
    const auto& calls = platform.file_calls;
    // Stepping back five from the end is undefined on a shorter log, so the test has to stop here
    // first.
    ASSERT_GE(calls.size(), 5u);
    std::vector<std::string> tail;
    for (auto it = calls.end() - 5; it != calls.end(); ++it) tail.push_back(it->op);
    EXPECT_EQ(tail, (std::vector<std::string>{"cut", "write", "seek_end", "sync", "close"}));
}

TEST_F(ChannelsWriting, TextOfAWholeBufferAfterAWriteOutGoesStraightToTheFile) {
    open_for_output(p.files, "mql.txt", 1);
    select_channel(p.files, 1);
    // After the buffer is filled and written, 588 characters remain, more than a whole buffer, so
    // they need not pass through it; a shorter rest would wait there.
    const std::string text(1100, 't');
    print_line_to_channel(p.files, text);
    close_channels(p.files, {});
    // 512 fill the buffer; the 588 left go in one write; CR LF wait for the closing.
    EXPECT_EQ(write_counts(0, platform.file_calls.size()),
              (std::vector<std::size_t>{0, 512, 588, 2}));
    EXPECT_EQ(platform.file_content(announcement_path), text + "\r\n");
}

TEST_F(ChannelsWriting, AGivenRecordLengthSizesTheBuffer) {
    open_for_output(p.files, "mql.txt", 1, 4);
    select_channel(p.files, 1);
    print_line_to_channel(p.files, "abcdef");
    close_channels(p.files, {1});
    // "abcd" goes out when e arrives; "ef" and CR LF then fill the four bytes exactly and wait for
    // the closing.
    EXPECT_EQ(write_counts(0, platform.file_calls.size()), (std::vector<std::size_t>{0, 4, 4}));
    EXPECT_EQ(platform.file_content(announcement_path), "abcdef\r\n");
}

TEST_F(ChannelsWriting, ADeviceIsNeitherCutNorReserved) {
    // The last flag makes the path a device. The save still asks for room, but neither that nor
    // the cut may reach the host.
    platform.files[announcement_path] = ScriptedFile{"", false, false, true};
    ASSERT_EQ(test::write_announcement(p, test::ten_lines(2)), 0);
    for (const FileCall& call : platform.file_calls) {
        EXPECT_NE(call.op, "reserve");
        EXPECT_NE(call.op, "cut");
    }
    EXPECT_EQ(platform.file_content(announcement_path), records_of(test::ten_lines(2)));
}

}  // namespace
}  // namespace quentora
