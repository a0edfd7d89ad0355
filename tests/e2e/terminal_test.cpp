// What the program does to the terminal it runs on: settings given back
// however it ends, signals, the cursor, and terminals of other sizes.
#include <signal.h>
#include <sys/ioctl.h>

#include <cerrno>

#include "harness/e2e_fixture.h"
#include "harness/program_texts.h"
#include "harness/pty_session.h"
#include "support/refused_ioctls.h"

namespace e2e {
namespace {

class E2eTerminal : public E2eTest {
protected:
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
    EXPECT_EQ(t.cursor(), (Pos{18, 1}));
    EXPECT_EQ(t.line(16), "10:");
    EXPECT_FALSE(t.alternate_screen_seen());
    for (const char* alt : {"\x1b[?1049h", "\x1b[?1047h", "\x1b[?47h"})
        EXPECT_EQ(t.output().find(alt), std::string::npos) << testing::PrintToString(alt);
}

// Used cooked, the keyboard would take Enter as the end of no line.
TEST_F(E2eTerminal, ATerminalThatCannotBeMadeRawIsAFailureAndStaysAsFound) {
    Command c;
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

TEST_F(E2eTerminal, TwentyFourRowsShowTheSameScreenWithoutItsLastRow) {
    const std::vector<std::string> lines = {"first", "", "third", "", "", "", "", "", "", "tenth"};
    PtySession t(Command{}, 24, 80);
    ASSERT_TRUE(enter_lines(t, lines));
    ASSERT_TRUE(t.wait_for_exit());
    EXPECT_EQ(t.status().shell(), 0);
    const std::vector<std::string> rows = entry_rows(lines);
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
