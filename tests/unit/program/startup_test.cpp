/*
 * Checks the version test, the takeover of break checking, handlers and display, and the NO87
 * text. Some tests call dos_version_accepted or start_up alone; others use run_program, which
 * checks the version before it takes anything over and ends with 255 when either step fails. Tests
 * with several cases build a fresh machine for each, so output and exit status start out empty.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "started_program_fixture.h"

namespace quentora::test {
namespace {

using Startup = StartedProgramFixture;

TEST_F(Startup, VersionsFrom2Point10OnAreAccepted) {
    struct Case {
        DosVersion version;
        bool accepted;
    };
    // The minor version compares as a whole number, not as a decimal fraction: 9 is below 10, so
    // 2.9 is refused and 2.10 accepted. A lower major version decides alone, as 1.99 shows.
    for (const Case c : {Case{{1, 99}, false}, Case{{2, 9}, false}, Case{{2, 10}, true},
                         Case{{2, 11}, true}, Case{{3, 0}, true}, Case{{5, 0}, true}}) {
        ScriptedPlatform machine;
        machine.version = c.version;
        Program program{machine};
        EXPECT_EQ(dos_version_accepted(program), c.accepted)
            << int{c.version.major} << "." << int{c.version.minor};
        EXPECT_EQ(machine.exit_status.has_value(), !c.accepted);
        if (c.accepted) {
            EXPECT_EQ(machine.stdout_bytes, "");
        }
    }
}

TEST_F(Startup, TooOldASystemEndsBeforeAnythingIsTakenOver) {
    struct Case {
        DosVersion version;
        std::string_view written;
    };
    const std::string_view r6004 = "\r\nrun-time error R6004\r\n- DOS 2.10 or later required";
    // The 1.x cases end without a word, those from 2.0 to 2.9 with the message; the status is 255
    // for both.
    for (const Case c : {Case{{1, 0}, ""}, Case{{1, 25}, ""}, Case{{2, 0}, r6004},
                         Case{{2, 5}, r6004}, Case{{2, 9}, r6004}}) {
        ScriptedPlatform machine;
        machine.stdout_console = false;
        machine.version = c.version;
        // Start-up would print this text, so its absence from the output shows that the version is
        // checked first.
        machine.env = {"NO87=shown only once the version passes"};
        EXPECT_EQ(run_program(machine), 255);
        EXPECT_EQ(machine.exit_status, 255);
        EXPECT_EQ(machine.stdout_bytes, c.written) << int{c.version.major} << "." << int{c.version.minor};
        EXPECT_TRUE(machine.break_check);
        EXPECT_FALSE(machine.handlers);
        EXPECT_EQ(machine.mode_sets + machine.shape_calls + machine.keys_read, 0);
    }
}

TEST_F(Startup, TakesOverBreakCheckingHandlersAndTheDisplay) {
    platform.break_check = true;
    // Set directly, because redirect would already run start-up.
    platform.stdin_console = false;
    start_up(p);
    EXPECT_FALSE(platform.break_check);
    EXPECT_TRUE(p.process.saved_break_checking);
    EXPECT_TRUE(platform.handlers);
    EXPECT_TRUE(console.screen.input_redirected);
    EXPECT_FALSE(console.screen.output_redirected);
    EXPECT_EQ(platform.stdout_bytes, "");
}

// Before the keyboard is taken over there is nothing to wait on: the
// report, and the end.
TEST_F(Startup, DeviceFailureWhileTakingOverIsReportedWithoutAWait) {
    ScriptedPlatform machine;
    machine.stdout_console = false;
    machine.terminal_refused = true;
    EXPECT_EQ(run_program(machine), 255);
    // No step has been recorded yet, so the second half of the address is 0000.
    EXPECT_EQ(machine.stdout_bytes, "\r\nDevice I/O error in module QUENTORA at address 1A2B:0000\r\n");

    ScriptedPlatform console;  // on the console: still no key wait
    console.terminal_refused = true;
    EXPECT_EQ(run_program(console), 255);
    EXPECT_EQ(console.keys_read, 0);
    EXPECT_EQ(console.exit_status, 255);
}

TEST_F(Startup, No87ShowsItsTextUnlessOnlyBlanks) {
    struct Case {
        std::vector<std::string> env;
        std::string_view written;
    };
    // Leading blanks are dropped, inner and trailing ones kept, and a line end is added. The name
    // must be in upper case, begin its entry and be followed by an equals sign. The PATH entry
    // shows that the search goes past the first entry.
    const Case cases[] = {
        {{"PATH=C:\\", "NO87=No coprocessor here"}, "No coprocessor here\r\n"},
        {{"NO87=   two  words "}, "two  words \r\n"},
        {{"NO87=     "}, ""},
        {{"NO87="}, ""},
        {{"no87=lower case"}, ""},
        {{"XNO87=not at the start"}, ""},
        {{"NO87"}, ""},
    };
    for (const Case& c : cases) {
        ScriptedPlatform machine;
        machine.stdout_console = false;
        machine.env = c.env;
        Program program{machine};
        start_up(program);
        EXPECT_EQ(machine.stdout_bytes, c.written) << c.env.back();
    }
}

}  // namespace
}  // namespace quentora::test
