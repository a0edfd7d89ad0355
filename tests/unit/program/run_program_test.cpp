// Whole runs on the scripted machine, ended each of the ways a run ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scripted_platform.h"
#include "support/screen_texts.h"
#include "program/program.h"

namespace quentora {
namespace {

class RunProgram : public ::testing::Test {
protected:
    ScriptedPlatform machine;

    std::string announcement() const { return machine.cwd + "/mql.txt"; }

    // Ten lines on redirected standard input, the report on redirected output.
    void redirected_lines(const std::string& line) {
        machine.stdin_console = machine.stdout_console = false;
        for (int k = 0; k < 10; ++k) machine.stdin_bytes += line + "\r";
    }

    // Every failure report a run wrote, by its words.
    std::vector<std::string> reports() const {
        std::vector<std::string> words;
        const std::string& out = machine.stdout_bytes;
        for (std::size_t end = out.find(" in module QUENTORA"); end != std::string::npos;
             end = out.find(" in module QUENTORA", end + 1)) {
            const std::size_t start = out.rfind("\r\n", end) + 2;
            words.push_back(out.substr(start, end - start));
        }
        return words;
    }

    std::string row(int r) const { return test::trimmed(machine.row_text(r - 1)); }
};

TEST_F(RunProgram, CtrlCAtTheFirstPromptBreaksWithoutAFile) {
    machine.type({Key{0x03, 0x2E}});
    machine.type({Key{'k', 0x25}});  // answers the key wait
    EXPECT_EQ(run_program(machine), 0);
    EXPECT_EQ(row(7), " 1:*Break*");
    EXPECT_EQ(row(8), test::hit_any_key);
    EXPECT_TRUE(machine.files.empty());
    EXPECT_TRUE(machine.keys_waiting.empty());
    EXPECT_EQ(machine.bios_cursor.row, 8);
    EXPECT_EQ(machine.bios_cursor.col, 0);
    EXPECT_TRUE(machine.break_check);
    EXPECT_FALSE(machine.handlers);
}

TEST_F(RunProgram, NormalEndLeavesTheCursorShownBelowTheEntryScreen) {
    machine.shape = {6, 7};
    for (int k = 0; k < 10; ++k) machine.type({Key{0x0D, 0x1C}});
    EXPECT_EQ(run_program(machine), 0);
    EXPECT_EQ(machine.stdout_bytes, "");
    std::string ten_empty_lines;
    for (int k = 0; k < 10; ++k) ten_empty_lines += "\r\n";
    EXPECT_EQ(machine.file_content(announcement()), ten_empty_lines);
    EXPECT_EQ(row(16), "10:");
    EXPECT_EQ(row(18), "");
    EXPECT_EQ(machine.bios_cursor.row, 17);
    EXPECT_EQ(machine.bios_cursor.col, 0);
    EXPECT_EQ(machine.shape, (CursorShape{6, 7}));
    EXPECT_EQ(machine.keys_read, 10);
}

TEST_F(RunProgram, FailedOpeningBelowTheEntryScreenReportsOnRow19AndWaitsOnRow21) {
    machine.files[announcement()].read_only = true;
    for (int k = 0; k < 10; ++k) machine.type({Key{0x0D, 0x1C}});
    machine.type({Key{' ', 0x39}});
    EXPECT_EQ(run_program(machine), 255);
    EXPECT_EQ(row(18), "");
    EXPECT_EQ(row(19).substr(0, 48), "Path/File access error in module QUENTORA at add");
    EXPECT_EQ(row(20), "");
    EXPECT_EQ(row(21), test::hit_any_key);
    EXPECT_EQ(row(22), "");
    EXPECT_EQ(machine.bios_cursor.row, 21);
    EXPECT_EQ(machine.bios_cursor.col, 0);
    EXPECT_EQ(machine.keys_read, 11);
}

// A closing that fails while the end sequence closes the channel is
// reported like any failure, and the run still ends.
TEST_F(RunProgram, ClosingThatFailsDuringTheEndIsReportedOnceMore) {
    struct Case {
        const char* faulty;  // the file calls that fail
        std::vector<std::string> reports;
    };
    const Case cases[] = {
        // A full buffer's write-out fails in the sixth line; the end's closing fails again.
        {"cut write", {"Path/File access error", "Path/File access error"}},
        // The move to the end fails; the end closes the channel without it.
        {"seek_end", {"Bad record number"}},
        {"seek_end close", {"Bad record number", "Path/File access error"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faulty);
        machine = ScriptedPlatform{};
        machine.files[announcement()].content = "old";
        redirected_lines(std::string(100, 'x'));
        const std::string faulty = c.faulty;
        machine.fault = [faulty](const FileCall& call) {
            return faulty.find(call.op) != std::string::npos ? FileError::other : FileError::none;
        };
        EXPECT_EQ(run_program(machine), 255);
        EXPECT_EQ(reports(), c.reports);
        int closes = 0;
        for (const FileCall& call : machine.file_calls) closes += call.op == "close";
        EXPECT_EQ(closes, 1);  // the channel's handle is closed once
    }
}

}  // namespace
}  // namespace quentora
