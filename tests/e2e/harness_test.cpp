// The harness checked against the shell, independent of the program.
#include <signal.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "harness/e2e_fixture.h"
#include "harness/pty_session.h"

namespace e2e {
namespace {

class E2eHarness : public E2eTest {};

// An environment variable set for one test, and given back as it was.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        // Copied into a string, because setenv may invalidate the pointer getenv returned.
        if (const char* old = getenv(name)) old_ = old;
        setenv(name, value, 1);
    }
    // An empty optional means the variable did not exist, so it is removed; one that was set but
    // empty is set to empty again.
    ~ScopedVariable() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

private:
    // Only the pointer is kept, so the name must outlive this object, as a literal does.
    const char* name_;
    std::optional<std::string> old_;
};

// The program the package check names runs inside the wrapper; a run that
// says so, and any other program, runs plainly.
TEST_F(E2eHarness, LauncherWrapsOnlyTheProgramUnderTest) {
    const ScopedVariable wrapper("QUENTORA_E2E_WRAPPER", "/bin/echo wrapped");
    const ScopedVariable program("QUENTORA_E2E_PROGRAM", "/bin/echo");
    Command c;
    c.args = {"x"};
    c.stdout_path = "out.txt";
    ASSERT_EQ(run_plain(c).shell(), 0);
    // The outer echo prints its arguments, which shows that it received the program's path and
    // argument instead of the program running by itself.
    EXPECT_EQ(read_file("out.txt"), "wrapped /bin/echo x\n");
    c.wrapped = false;
    ASSERT_EQ(run_plain(c).shell(), 0);
    EXPECT_EQ(read_file("out.txt"), "x\n");
    Command other = shell_command("echo other");
    other.stdout_path = "out.txt";
    ASSERT_EQ(run_plain(other).shell(), 0);
    EXPECT_EQ(read_file("out.txt"), "other\n");
    EXPECT_EQ(program_command_line(), "/bin/echo wrapped '/bin/echo'");
}

TEST_F(E2eHarness, ReadsTextColoursCursorAndStatus) {
    PtySession t(shell_command("printf '\\033[96m\\033[44mhi\\033[0m\\n\\033[3;5H\\033[92mx\\033[?25l'; "
                               "printf '\\a'; exit 3"),
                 25, 80);
    ASSERT_TRUE(t.wait_for_exit());
    EXPECT_EQ(t.status().shell(), 3);
    EXPECT_EQ(t.line(1), "hi");
    EXPECT_EQ(t.fg(1, 1), 11);  // bright cyan: PC 11
    EXPECT_EQ(t.bg(1, 1), 1);   // ANSI blue: PC 1
    EXPECT_EQ(t.fg(1, 3), -1);
    EXPECT_EQ(t.row_text(3).substr(0, 6), "    x ");
    EXPECT_EQ(t.fg(3, 5), 10);
    // The x is written at row 3, column 5, which leaves four blanks before it and the cursor in
    // column 6.
    EXPECT_EQ(t.cursor(), (Pos{3, 6}));
    EXPECT_FALSE(t.cursor_visible());
    EXPECT_EQ(t.bells(), 1);
}

TEST_F(E2eHarness, MapsEveryTerminalColourBackToItsPcNumber) {
    // PC colour n is sent as its ANSI number: red and blue bits swapped.
    std::string script = "printf '";
    for (int pc = 0; pc < 16; ++pc) {
        // PC 12 (8+4) gives ANSI 1, sent as 91 for the foreground and 41 for the background.
        const int ansi = (pc & 2) | ((pc & 1) << 2) | ((pc & 4) >> 2);
        script += "\\033[" + std::to_string((pc & 8 ? 90 : 30) + ansi) + ";" +
                  std::to_string(40 + ansi) + "mx";
    }
    PtySession t(shell_command(script + "'"));
    ASSERT_TRUE(t.wait_for_exit());
    for (int pc = 0; pc < 16; ++pc) {
        EXPECT_EQ(t.fg(1, pc + 1), pc);
        // Codes 40 to 47 carry no brightness, so PC 12 comes back as background 4.
        EXPECT_EQ(t.bg(1, pc + 1), pc & 7);
    }
}

TEST_F(E2eHarness, TypesKeysAndWaitsForTheScreen) {
    PtySession t(shell_command("stty raw -echo; head -c 4 | od -An -tx1; stty sane"), 24, 40);
    // Keys typed before stty has run could still be echoed and held back until a line end.
    ASSERT_TRUE(t.wait_for_raw_mode());
    // Left is three bytes; the fourth, a lone UTF-8 lead byte, shows that typing passes bytes on
    // unchanged.
    t.type("\x1b[D\xc3");
    ASSERT_TRUE(t.wait_for_row(1, " 1b 5b 44 c3"));
    ASSERT_TRUE(t.wait_for_exit());
    EXPECT_EQ(t.status().shell(), 0);
    EXPECT_EQ(t.rows(), 24);
}

TEST_F(E2eHarness, KeepsTheTerminalSettingsAndTheUnreadInput) {
    PtySession t(shell_command("stty raw -echo; read -r x; exit 0"), 25, 80);
    ASSERT_TRUE(t.wait_for_raw_mode());
    EXPECT_NE(describe(t.termios_now()), describe(t.termios_before()));
    // The shell's read takes bytes only up to the line feed, so "left" stays in the terminal's
    // queue, without a line end of its own.
    t.type("abc\nleft");
    ASSERT_TRUE(t.wait_for_exit());
    EXPECT_EQ(t.unread_input(), "left");
}

TEST_F(E2eHarness, ReportsSignalsAndRedirections) {
    write_file("in.txt", "line\n");
    Command c = shell_command("read -r x; echo \"got $x\"; exec sleep 60");
    c.stdin_path = "in.txt";
    c.stdout_path = "out.txt";
    PtySession t(c);
    // The output appears only after the shell's read, so the redirected input has arrived before
    // the signal is sent.
    ASSERT_TRUE(t.wait_for([&] { return read_file("out.txt") == "got line\n"; }, "the output file"));
    t.send_signal(SIGTERM);
    ASSERT_TRUE(t.wait_for_exit());
    // The shell's convention for a death by signal: SIGTERM is 15, so 143.
    EXPECT_EQ(t.status().shell(), 128 + SIGTERM);

    c.stdout_path = "plain.txt";
    c.args.back() = "read -r x; echo \"$x $FOO\"; tty || true; exit 7";
    c.env = {"FOO=bar"};
    const ExitStatus s = run_plain(c);
    EXPECT_EQ(s.shell(), 7);
    // Standard input is the file again, so tty reports no terminal; `|| true` absorbs its failure
    // status.
    EXPECT_EQ(read_file("plain.txt"), "line bar\nnot a tty\n");
    EXPECT_FALSE(announcement());
}

}  // namespace
}  // namespace e2e
