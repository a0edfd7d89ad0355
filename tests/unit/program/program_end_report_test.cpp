/*
 * Ends a started program with failure codes and checks where the report goes, what it says and
 * whether a key is awaited. A test sets up the scripted platform, lets redirect or screen_in_use
 * start the program, then calls end and compares output, rows and cursors. Start-up runs once, on
 * the first of those calls, so handles and display must be ready before it. Rows count from 1 in
 * screen_in_use, row and the logical cursor, from 0 in platform.memory and bios_cursor.
 */
#include <gtest/gtest.h>

#include "started_program_fixture.h"

namespace quentora::test {
namespace {

class ProgramEndReport : public StartedProgramFixture {
protected:
    void SetUp() override {
        // Segment and step place are the two halves of the reported address: 0x1A2B and 0x00A3
        // print as 1A2B:00A3.
        platform.segment = 0x1A2B;
        p.process.step_place = 0x00A3;
    }
};

TEST_F(ProgramEndReport, RedirectedOutputTakesTheExactBytesWithoutKeyWait) {
    redirect(false, true);
    screen_in_use(18, 1);
    const auto before = platform.memory.cells();
    EXPECT_EQ(end(failure_stop(61)), 255);
    EXPECT_EQ(platform.stdout_bytes, "\r\nDisk full in module QUENTORA at address 1A2B:00A3\r\n");
    EXPECT_EQ(p.process.pending_failure, failure_stop(61));
    EXPECT_EQ(platform.keys_read, 0);
    EXPECT_EQ(platform.memory.cells(), before);
}

TEST_F(ProgramEndReport, UnprintableErrorInTheReport) {
    redirect(true, true);
    EXPECT_EQ(end(failure_stop(200)), 255);
    EXPECT_EQ(platform.stdout_bytes,
              "\r\nUnprintable error in module QUENTORA at address 1A2B:00A3\r\n");
}

TEST_F(ProgramEndReport, AddressIsUpperCaseHexWithLeadingZeros) {
    redirect(false, true);
    // Changed after redirect has run start-up, so the report has to read the segment when the
    // program ends.
    platform.segment = 0x0F0A;
    p.process.step_place = 0xBEEF;
    end(failure_stop(5));
    EXPECT_EQ(platform.stdout_bytes,
              "\r\nIllegal function call in module QUENTORA at address 0F0A:BEEF\r\n");
}

TEST_F(ProgramEndReport, OnTheConsoleTheReportTakesTheRowAfterAnEmptyOneAndTheWaitFollows) {
    screen_in_use(18, 1);
    platform.type({Key{'q', 0x10}});
    EXPECT_EQ(end(failure_stop(53)), 255);
    // From row 18 one line end leads to the report on 19, two more leave 20 empty and put the
    // prompt on 21, and a fourth leaves the cursor on 22, which is BIOS row 21.
    EXPECT_EQ(row(18), "");
    EXPECT_EQ(row(19), "File not found in module QUENTORA at address 1A2B:00A3");
    EXPECT_EQ(row(20), "");
    EXPECT_EQ(row(21), "Hit any key to return to system");
    EXPECT_EQ(row(22), "");
    EXPECT_EQ(platform.keys_read, 1);
    EXPECT_EQ(console.screen.cursor_row, 22);
    EXPECT_EQ(console.screen.cursor_column, 1);
    EXPECT_EQ(platform.bios_cursor.row, 21);
    EXPECT_EQ(platform.bios_cursor.col, 0);
}

TEST_F(ProgramEndReport, LongReportWrapsAndTheWaitComesBelowIt) {
    platform.memory = VideoMemory(40, 25);
    platform.video.width = 40;
    platform.video.mode = 1;
    screen_in_use(18, 1);
    platform.type({Key{'q', 0x10}});
    EXPECT_EQ(end(failure_stop(75)), 255);
    // The first 40 characters fill row 19: 22 of error text, 11 for " in module " and 7 of the
    // name. The rest takes row 20, so prompt and cursor land one row lower than with a short
    // report.
    EXPECT_EQ(row(19), "Path/File access error in module QUENTOR");
    EXPECT_EQ(row(20), "A at address 1A2B:00A3");
    EXPECT_EQ(row(21), "");
    EXPECT_EQ(row(22), "Hit any key to return to system");
    EXPECT_EQ(console.screen.cursor_row, 23);
    EXPECT_EQ(console.screen.cursor_column, 1);
}

TEST_F(ProgramEndReport, OnTheBottomRowTheViewPortScrollsAndTheLastRowStays) {
    screen_in_use(24, 1);
    // Planted after screen_in_use, which would clear them. The x on row 10 shows how far the view
    // port moves, the F on row 25 that the row below it stays.
    platform.memory.at(9, 0).ch = 'x';
    platform.memory.at(24, 0).ch = 'F';
    platform.type({Key{'q', 0x10}});
    end(failure_stop(61));
    EXPECT_EQ(row(21), "Disk full in module QUENTORA at address 1A2B:00A3");
    EXPECT_EQ(row(22), "");
    EXPECT_EQ(row(23), "Hit any key to return to system");
    EXPECT_EQ(row(24), "");
    EXPECT_EQ(row(25), "F");
    EXPECT_EQ(row(6), "x");  // four line ends scrolled the view port four rows
    EXPECT_EQ(console.screen.cursor_row, 24);
    EXPECT_EQ(platform.bios_cursor.row, 23);
}

struct Redirection {
    bool input, output, on_display, waits;
};

class ProgramEndReportRedirection : public ProgramEndReport,
                                 public ::testing::WithParamInterface<Redirection> {};

TEST_P(ProgramEndReportRedirection, KeyWaitOnlyWhenNeitherHandleIsRedirected) {
    const Redirection c = GetParam();
    redirect(c.input, c.output);
    screen_in_use(10, 1);
    // Queued in all four cases, so a count of 0 means the key was left alone, not that none was
    // there.
    platform.type({Key{'q', 0x10}});
    EXPECT_EQ(end(failure_stop(62)), 255);
    const std::string report = "Input past end of file in module QUENTORA at address 1A2B:00A3";
    EXPECT_EQ(row(11) == report, c.on_display);
    EXPECT_EQ(row(13) == "Hit any key to return to system", c.waits);
    EXPECT_EQ(platform.keys_read, c.waits ? 1 : 0);
    EXPECT_EQ(platform.stdout_bytes, c.output ? "\r\n" + report + "\r\n" : "");
}

INSTANTIATE_TEST_SUITE_P(Handles, ProgramEndReportRedirection,
                         ::testing::Values(Redirection{false, false, true, true},
                                           Redirection{true, false, true, false},
                                           Redirection{false, true, false, false},
                                           Redirection{true, true, false, false}));

}  // namespace
}  // namespace quentora::test
