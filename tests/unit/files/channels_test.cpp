// The channel operations' own checks: arguments, selection, which channels
// a close reaches.
#include <gtest/gtest.h>

#include "support/announcement_steps.h"
#include "support/scripted_platform.h"

namespace quentora {
namespace {

using test::announcement_path;
using test::failure_of;

// Checks what the channel operations refuse and what state they leave behind, on a scripted
// platform that records each file call. The helper here passes open_for_output through failure_of,
// which turns a raised failure into its number, 0 when nothing was raised. The tests then read the
// channel table directly: the open record, the selected channel and the fill of its buffer. Where
// a test uses a selection, the channel has to be open first, and one print uses that selection up.
int open(Program& p, std::string_view name, int channel, int record_length = no_record_length) {
    return failure_of(p, [&] { open_for_output(p.files, name, channel, record_length); });
}

// A failure ends the program, so each failing case has a program of its own.
struct ChannelsChecks : ::testing::Test, test::AnnouncementProgram {};

TEST_F(ChannelsChecks, OpeningChecksItsArgumentsBeforeTouchingAFile) {
    const struct {
        const char* name;
        int channel;
        int record_length;
        int failure;
    } cases[] = {
        {"", 1, no_record_length, 52},  {"mql.txt", 0, no_record_length, 52},
        {"mql.txt", 256, no_record_length, 52}, {"mql.txt", -1, no_record_length, 52},
        {"mql.txt", 1, 0, 5},           {"mql.txt", 1, -2, 5},
        {"m*.txt", 1, no_record_length, 64},
    };
    for (const auto& c : cases) {
        test::AnnouncementProgram fresh;
        EXPECT_EQ(open(fresh.p, c.name, c.channel, c.record_length), c.failure)
            << c.name << " " << c.channel << " " << c.record_length;
        // An empty call log shows the order of the checks: a bad name, channel or record length is
        // refused before the host is asked for anything.
        EXPECT_TRUE(fresh.platform.file_calls.empty());
        EXPECT_EQ(fresh.p.files.channels.open, nullptr);
    }
}

TEST_F(ChannelsChecks, OpeningLeavesTheFileAsItWasWithACutPending) {
    platform.files[announcement_path].content = "old";
    ASSERT_EQ(open(p, "mql.txt", 1), 0);
    ASSERT_NE(p.files.channels.open, nullptr);
    const ChannelRecord& ch = *p.files.channels.open;
    EXPECT_EQ(ch.channel, 1);
    EXPECT_EQ(ch.full_path, announcement_path);
    // Opening only notes that the old content has to go. The cut itself waits for the first
    // write-out, so a failure before that can still leave "old" in the file.
    EXPECT_TRUE(ch.truncation_pending);
    EXPECT_EQ(ch.fill_count, 0);
    // 512 is the size used when no record length is given.
    EXPECT_EQ(ch.buffer_capacity, 512);
    EXPECT_EQ(ch.buffer.size(), 512u);
    
    EXPECT_EQ(platform.file_content(announcement_path), "old");
}

TEST(ChannelsRefusal, OpeningAnOpenChannelOrItsFileAgain) {
    const struct {
        const char* name;
        int channel;
        int failure;
    } cases[] = {{"other.txt", 1, 55}, {"mql.txt", 2, 55}, {"other.txt", 2, 67}};
    // The first case reuses the channel, the second the file under another channel; both give 55.
    // The third has a free channel and another file and still fails, with 67, because one channel
    // is already open.
    for (const auto& c : cases) {
        test::AnnouncementProgram fresh;
        ASSERT_EQ(open(fresh.p, "mql.txt", 1), 0);
        EXPECT_EQ(open(fresh.p, c.name, c.channel), c.failure) << c.name << " " << c.channel;
    }
}

TEST(ChannelsRefusal, SelectingOrReservingAChannelThatIsNotOpen) {
    const struct {
        bool open_first;
        int channel;
    } cases[] = {{false, 1}, {true, 2}, {true, 0}, {true, 256}};
    // Nothing open, a valid number that is not open, and numbers out of range (0 and 256) all end
    // in the same failure, 52.
    for (const auto& c : cases) {
        test::AnnouncementProgram select;
        if (c.open_first) {
            ASSERT_EQ(open(select.p, "mql.txt", 1), 0);
        }
        EXPECT_EQ(failure_of(select.p, [&] { select_channel(select.p.files, c.channel); }), 52);
        EXPECT_EQ(select.p.files.channels.selected, 0);

        test::AnnouncementProgram reserve;
        if (c.open_first) {
            ASSERT_EQ(open(reserve.p, "mql.txt", 1), 0);
        }
        EXPECT_EQ(failure_of(reserve.p, [&] { reserve_for_output(reserve.p.files, c.channel, 10); }), 52);
    }
}

TEST_F(ChannelsChecks, ASelectionServesOnePrintOnly) {
    ASSERT_EQ(open(p, "mql.txt", 1), 0);
    select_channel(p.files, 1);
    EXPECT_EQ(p.files.channels.selected, 1);
    print_line_to_channel(p.files, "one");
    EXPECT_EQ(p.files.channels.selected, 0);
    // Three characters and CR LF make 5 bytes, still waiting in the buffer.
    EXPECT_EQ(p.files.channels.open->fill_count, 5);
    EXPECT_EQ(failure_of(p, [&] { print_line_to_channel(p.files, "two"); }), 52);
}

TEST_F(ChannelsChecks, ClosingPassesOverChannelsThatAreNotOpen) {
    // Naming a channel that is not open is no failure, and with nothing open an empty list has
    // nothing to do.
    close_channels(p.files, {1, 7});
    close_channels(p.files, {});
    EXPECT_TRUE(platform.file_calls.empty());

    ASSERT_EQ(open(p, "mql.txt", 1), 0);
    select_channel(p.files, 1);
    close_channels(p.files, {4});
    EXPECT_NE(p.files.channels.open, nullptr);
    EXPECT_EQ(p.files.channels.selected, 0);  // no channel selected after a close
    // 4 is passed over, the first 1 closes the channel, and the second 1 finds it closed already.
    close_channels(p.files, {4, 1, 1});
    EXPECT_EQ(p.files.channels.open, nullptr);
}

TEST_F(ChannelsChecks, AnEmptyListClosesWhatIsOpen) {
    ASSERT_EQ(open(p, "mql.txt", 1), 0);
    select_channel(p.files, 1);
    print_line_to_channel(p.files, "x");
    close_channels(p.files, {});
    EXPECT_EQ(p.files.channels.open, nullptr);
    // The three bytes were only in the buffer until now, so closing has to write them out before
    // the handle goes.
    EXPECT_EQ(platform.file_content(announcement_path), "x\r\n");
}

}  // namespace
}  // namespace quentora
