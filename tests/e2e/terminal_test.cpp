// What the program does to the terminal it runs on: settings given back
// however it ends, signals, the cursor, and terminals of other sizes.
#include <signal.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <regex>
#include <thread>

#include "harness/e2e_fixture.h"
#include "harness/program_texts.h"
#include "harness/pty_session.h"
#include "support/refused_ioctls.h"
#include "support/refused_reads.h"

namespace e2e {
namespace {

class E2eTerminal : public E2eTest {
protected:
    // Needs a terminal that still exists, so the lost keyboard tests call it only when reads were
    // refused, not after the terminal was closed.
    static void expect_terminal_given_back(const PtySession& t) {
        EXPECT_EQ(describe(t.termios_now()), describe(t.termios_before()));
        EXPECT_TRUE(t.cursor_visible());
    }
};

TEST_F(E2eTerminal, NormalRunGivesTheTerminalBackAsFound) {
    PtySession t(Command{});
    ASSERT_TRUE(enter_lines(t, std::vector<std::string>(10, "")));
    ASSERT_TRUE(t.wait_for_exit());
    EXPECT_EQ(t.status().shell(), 0);
    expect_terminal_given_back(t);
    // The first prompt is on row 7, so the tenth is on row 16; the cursor ends two rows below it,
    // at the left edge.
    EXPECT_EQ(t.cursor(), (Pos{18, 1}));
    EXPECT_EQ(t.line(16), "10:");
    EXPECT_FALSE(t.alternate_screen_seen());
    // These are the xterm private modes that switch to the alternate screen. The raw output is
    // searched as well, so a request counts even if the emulator's flag did not record it.
    for (const char* alt : {"\x1b[?1049h", "\x1b[?1047h", "\x1b[?47h"})
        EXPECT_EQ(t.output().find(alt), std::string::npos) << testing::PrintToString(alt);
}

// Used cooked, the keyboard would take Enter as the end of no line.
TEST_F(E2eTerminal, ATerminalThatCannotBeMadeRawIsAFailureAndStaysAsFound) {
    Command c;
    // On Linux tcsetattr issues one of these three requests, depending on whether it applies at
    // once, after draining or after flushing. Refusing all three makes every way of changing the
    // modes fail, while reading them still works.
    c.before_exec = [] { return quentora::test::refuse_ioctls({TCSETS, TCSETSW, TCSETSF}, EIO); };
    PtySession t(c);
    ASSERT_TRUE(t.wait_for_exit());
    EXPECT_EQ(t.status().shell(), 255);
    EXPECT_EQ(describe(t.termios_now()), describe(t.termios_before()));
    bool told = false;
    for (int r = 1; r <= t.rows(); ++r) told = told || t.line(r).find("Device I/O error") != std::string::npos;
    EXPECT_TRUE(told) << t.dump();
    EXPECT_FALSE(announcement());
}

TEST_F(E2eTerminal, SigintIsCtrlBreak) {
    PtySession t(Command{});
    ASSERT_TRUE(t.wait_for_row(7, " 1:"));
    t.type("hi");
    ASSERT_TRUE(t.wait_for_row(7, " 1:hi"));
    // Sent only once "hi" is on the screen: an earlier signal could break the line before its
    // text, and row 7 would not read " 1:hi*Break*".
    t.send_signal(SIGINT);
    ASSERT_TRUE(t.wait_for_row(8, hit_any_key));
    EXPECT_EQ(t.line(7), " 1:hi*Break*");
    t.settle();
    t.type("x");
    ASSERT_TRUE(t.wait_for_exit());
    EXPECT_EQ(t.status().shell(), 0);
    expect_terminal_given_back(t);
    EXPECT_FALSE(announcement());
}

// A slow link: the three bytes of Left arrive 60 ms apart.
TEST_F(E2eTerminal, AnArrowWhoseBytesComeSlowlyMovesTheCursor) {
    PtySession t(Command{});
    ASSERT_TRUE(t.wait_for_row(7, " 1:"));
    t.type("abc");
    ASSERT_TRUE(t.wait_for_row(7, " 1:abc"));
    for (const char* byte : {"\x1b", "[", "D"}) {
        t.type(byte);
        std::this_thread::sleep_for(60ms);
    }
    // The prompt fills columns 1 to 3, so "abc" leaves the cursor at column 7. Left moves it to 6,
    // where X overwrites the c and brings it back to 7. A sequence given up part way would not
    // leave "abX".
    t.type("X");
    ASSERT_TRUE(t.wait_for_row(7, " 1:abX"));
    EXPECT_EQ(t.cursor(), (Pos{7, 7}));
}

// A null before_exec selects the case where the test closes the terminal; a null report means that
// no report may appear at all.
struct LostKeyboard {
    const char* name;
    bool (*before_exec)();  // makes its reads fail; none: the terminal itself goes away
    int status;
    const char* report;  // words on the screen, or none
};
std::ostream& operator<<(std::ostream& os, const LostKeyboard& k) { return os << k.name; }

class E2eTerminalLostKeyboard : public E2eTerminal,
                                public testing::WithParamInterface<LostKeyboard> {};

// The terminal goes away without a SIGHUP (it is not the program's
// controlling terminal), or its reads fail: the program ends at once, as a
// hang-up ends it when the terminal is gone, with a report when it failed.
TEST_P(E2eTerminalLostKeyboard, EndsTheRunWithoutSpinning) {
    const LostKeyboard& lost = GetParam();
    Command c;
    c.controlling_terminal = false;
    if (lost.before_exec) c.before_exec = lost.before_exec;
    PtySession t(c);
    ASSERT_TRUE(t.wait_for_row(7, " 1:"));
    if (lost.before_exec) t.type("x");  // something to read, which fails
    else t.close_terminal();
    ASSERT_TRUE(t.wait_for_exit());
    EXPECT_EQ(t.status().shell(), lost.status) << t.status();
    // With no report expected, the pattern accepts any wording, so a report of whatever kind makes
    // the check below fail.
    const std::regex report(report_pattern(lost.report ? lost.report : ".*"));
    bool reported = false;
    // Starts below the prompt on row 7, since the report may come on any later row.
    for (int r = 8; r <= t.rows(); ++r) reported = reported || std::regex_match(t.line(r), report);
    EXPECT_EQ(reported, lost.report != nullptr) << t.dump();
    if (lost.before_exec) expect_terminal_given_back(t);  // it is still there
    EXPECT_FALSE(announcement());
}

bool reads_fail_with_eio() { return quentora::test::refuse_reads(0, EIO); }
bool reads_fail_with_eio_under_nohup() {
    // An ignored signal stays ignored across exec, so the program starts as nohup would start it.
    // The same EIO must then end in status 255 with a report, instead of 128 + SIGHUP without one.
    return signal(SIGHUP, SIG_IGN) != SIG_ERR && reads_fail_with_eio();
}
bool reads_fail_with_einval() { return quentora::test::refuse_reads(0, EINVAL); }

INSTANTIATE_TEST_SUITE_P(
    E2eTerminal, E2eTerminalLostKeyboard,
    testing::Values(LostKeyboard{"closed", nullptr, 128 + SIGHUP, nullptr},
                    LostKeyboard{"eio", reads_fail_with_eio, 128 + SIGHUP, nullptr},
                    LostKeyboard{"eio_hang_ups_ignored", reads_fail_with_eio_under_nohup, 255,
                                 "Device I/O error"},
                    LostKeyboard{"einval", reads_fail_with_einval, 255, "Device I/O error"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(E2eTerminal, TwentyFourRowsShowTheSameScreenWithoutItsLastRow) {
    const std::vector<std::string> lines = {"first", "", "third", "", "", "", "", "", "", "tenth"};
    PtySession t(Command{}, 24, 80);
    ASSERT_TRUE(enter_lines(t, lines));
    ASSERT_TRUE(t.wait_for_exit());
    EXPECT_EQ(t.status().shell(), 0);
    const std::vector<std::string> rows = entry_rows(lines);
    // Screen rows count from 1 and the vector from 0. The comparison stops at row 18, where the
    // cursor rests.
    for (int r = 1; r <= 18; ++r) EXPECT_EQ(t.line(r), rows[r - 1]) << "row " << r;
    EXPECT_EQ(t.cursor(), (Pos{18, 1}));
    EXPECT_EQ(announcement(), records(lines));
}

TEST_F(E2eTerminal, FortyColumnsGiveTheFortyColumnLayout) {
    const std::vector<std::string> lines = {"one", "two", "", "", "", "", "", "", "", "ten"};
    PtySession t(Command{}, 25, 40);
    ASSERT_TRUE(enter_lines(t, lines));
    ASSERT_TRUE(t.wait_for_exit());
    EXPECT_EQ(t.status().shell(), 0);
    EXPECT_EQ(t.line(2), " " + std::string(title));
    // At 40 columns the instruction and the ruler each fold onto a second row, so the first entry
    // moves from row 7 to 9, the tenth from 16 to 18, and the final cursor from 18 to 20. The
    // first half is trimmed because line() leaves out blanks at the end of a row.
    EXPECT_EQ(t.line(4), trimmed(instruction.substr(0, 40)));
    EXPECT_EQ(t.line(5), instruction.substr(40));
    EXPECT_EQ(t.line(6), "");
    EXPECT_EQ(t.line(7), ruler.substr(0, 40));
    EXPECT_EQ(t.line(8), ruler.substr(40));
    EXPECT_EQ(t.line(9), " 1:one");
    EXPECT_EQ(t.line(10), " 2:two");
    EXPECT_EQ(t.line(18), "10:ten");
    EXPECT_EQ(t.line(19), "");
    EXPECT_EQ(t.cursor(), (Pos{20, 1}));
    EXPECT_EQ(announcement(), records(lines));
}

}  // namespace
}  // namespace e2e
