// The arguments: --help and --version answer on standard output and end,
// in a terminal without touching it and without touching mql.txt; any
// other argument leaves the run as it always was.
#include <string>
#include <vector>

#include "harness/child_process.h"
#include "harness/e2e_fixture.h"
#include "harness/pty_session.h"

namespace e2e {
namespace {

const std::string old_announcement = "old\r\n";

class E2eCommandLine : public E2eTest {
protected:
    void SetUp() override {
        E2eTest::SetUp();
        write_file("mql.txt", old_announcement);
    }
};

// The terminal turns each line feed into CR LF.
std::string as_shown(const std::string& text) {
    std::string shown;
    for (char c : text) shown += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return shown;
}

TEST_F(E2eCommandLine, HelpAndVersionAnswerAndLeaveTheTerminalAndTheFileAlone) {
    const std::string version = "quentora " QUENTORA_VERSION "\n";
    struct Case {
        std::vector<std::string> args;
        bool help;
    };
    const std::vector<Case> cases = {
        {{"--help"}, true},
        {{"-x", "--help", "leftover"}, true},
        {{"--version"}, false},
        {{"--version", "--help"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " ..." : ""));
        Command command;
        command.args = c.args;
        PtySession t(command);
        ASSERT_TRUE(t.wait_for_exit());
        EXPECT_EQ(t.status().shell(), 0);
        if (c.help) {
            const std::string& out = t.output();
            EXPECT_TRUE(out.starts_with("Usage: quentora [--help | --version]\r\n")) << out;
            EXPECT_NE(out.find("mql.txt"), std::string::npos) << out;
            EXPECT_NE(out.find("man quentora"), std::string::npos) << out;
            EXPECT_EQ(out.find('\x1b'), std::string::npos) << "the terminal was driven";
        } else {
            EXPECT_EQ(t.output(), as_shown(version));
        }
        EXPECT_EQ(describe(t.termios_now()), describe(t.termios_before()));
        EXPECT_EQ(read_file("mql.txt"), old_announcement);
    }
}

// Into a file the text is the same; an answer that cannot be written is
// a failure, as it is for any command whose output is lost.
TEST_F(E2eCommandLine, HelpGoesIntoAFileAndALostAnswerFails) {
    Command command;
    command.args = {"--help"};
    command.stdout_path = "help.txt";
    EXPECT_EQ(run_plain(command).shell(), 0);
    const std::string help = read_file("help.txt");
    EXPECT_TRUE(help.starts_with("Usage: quentora")) << help;
    EXPECT_TRUE(help.ends_with("man -l doc/quentora.1).\n")) << help;
    command.stdout_path = "/dev/full";
    EXPECT_EQ(run_plain(command).shell(), 1);
    EXPECT_EQ(read_file("mql.txt"), old_announcement);
}

// Scripts may call the program with leftover arguments: it runs as before.
TEST_F(E2eCommandLine, OtherArgumentsAreIgnored) {
    write_file("in.txt", "a\rb\rc\rd\re\rf\rg\rh\ri\rj\r");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-x"}, {"--helpx", "-h", "-V"}, {"--", "--version-"}}) {
        SCOPED_TRACE(args.front());
        write_file("mql.txt", old_announcement);
        Command command;
        command.args = args;
        command.stdin_path = "in.txt";
        command.stdout_path = "out.txt";
        EXPECT_EQ(run_plain(command).shell(), 0);
        EXPECT_EQ(read_file("mql.txt"), "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni\r\nj\r\n");
    }
}

}  // namespace
}  // namespace e2e
