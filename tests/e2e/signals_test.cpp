// Signals from outside while the program runs: every one that ends it gives
// the terminal back first and ends it by that same signal, whatever it was
// blocked in; a resize, a stop and a continue bring the screen back with
// every key still working.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "harness/e2e_fixture.h"
#include "harness/program_texts.h"
#include "harness/pty_session.h"

namespace e2e {
namespace {

// What another program might leave on the terminal meanwhile.
constexpr std::string_view clear_screen = "\x1b[H\x1b[2J";

class E2eSignals : public E2eTest {
protected:
    // The faults among the signals would leave a core file in the test's directory.
    void SetUp() override {
        E2eTest::SetUp();
        getrlimit(RLIMIT_CORE, &core_);
        const rlimit none{0, core_.rlim_max};
        setrlimit(RLIMIT_CORE, &none);
    }
    void TearDown() override {
        setrlimit(RLIMIT_CORE, &core_);
        E2eTest::TearDown();
    }

    // As the shell finds the terminal afterwards: its modes, the cursor
    // shown in its old look, text in the default colours, and xterm's
    // metaSendsEscape put back after the program last switched it on.
    static void expect_terminal_given_back(PtySession& t, std::pair<int, bool> look) {
        EXPECT_EQ(describe(t.termios_now()), describe(t.termios_before()));
        EXPECT_TRUE(t.cursor_visible());
        EXPECT_EQ(t.cursor_look(), look);
        const Pos at = t.cursor();
        t.scribble("X");
        EXPECT_EQ(t.fg(at.row, at.col), -1);
        EXPECT_EQ(t.bg(at.row, at.col), -1);
        const std::size_t meta_on = t.output().rfind("\x1b[?1036h");
        const std::size_t meta_back = t.output().rfind("\x1b[?1036r");
        EXPECT_TRUE(meta_back != std::string::npos && meta_back > meta_on);
    }
    static void expect_ended_by(const PtySession& t, int sig) {
        EXPECT_TRUE(t.status().signalled && t.status().signal == sig) << t.status();
    }

private:
    rlimit core_{};
};

class E2eSignalsEnding : public E2eSignals, public testing::WithParamInterface<int> {};

TEST_P(E2eSignalsEnding, GiveTheTerminalBackAndEndTheRunByThatSignal) {
    PtySession t(Command{});
    const std::pair<int, bool> look = t.cursor_look();
    ASSERT_TRUE(t.wait_for_row(7, " 1:"));
    t.type("abc\x1b[2~");  // Ins: the block cursor of insert mode
    ASSERT_TRUE(t.wait_for_row(7, " 1:abc"));
    t.settle();
    t.send_signal(GetParam());
    ASSERT_TRUE(t.wait_for_exit());
    expect_ended_by(t, GetParam());
    expect_terminal_given_back(t, look);
    EXPECT_FALSE(announcement());
}

INSTANTIATE_TEST_SUITE_P(E2eSignals, E2eSignalsEnding,
                         testing::Values(SIGTERM, SIGHUP, SIGUSR1, SIGALRM, SIGXCPU, SIGSEGV, SIGABRT),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// Fills a FIFO named `name` and keeps it open for reading, never reading:
// whatever writes to it next blocks.
class FullFifo {
public:
    explicit FullFifo(const char* name) {
        mkfifo(name, 0644);
        reader_ = open(name, O_RDONLY | O_NONBLOCK);
        const int writer = open(name, O_WRONLY | O_NONBLOCK);
        fcntl(writer, F_SETPIPE_SZ, 4096);
        while (write(writer, "f", 1) == 1) {
        }
        close(writer);
    }
    ~FullFifo() { close(reader_); }
    bool ready() const { return reader_ >= 0; }

private:
    int reader_ = -1;
};

TEST_F(E2eSignals, SigtermEndsARunBlockedWritingTheFile) {
    FullFifo fifo("mql.txt");
    ASSERT_TRUE(fifo.ready());
    PtySession t(Command{});
    const std::pair<int, bool> look = t.cursor_look();
    ASSERT_TRUE(enter_lines(t, std::vector<std::string>(10, "line")));
    t.settle(300ms);
    t.send_signal(SIGTERM);
    ASSERT_TRUE(t.wait_for_exit(2s));
    expect_ended_by(t, SIGTERM);
    expect_terminal_given_back(t, look);
}

bool stopped(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    const std::size_t name_end = text.rfind(')');
    return name_end != std::string::npos && text.substr(name_end + 2, 1) == "T";
}

// What happens to the program's terminal; each leaves the screen cleared
// by someone else, for the program to repaint.
struct Disturbance {
    const char* name;
    testing::AssertionResult (*apply)(PtySession&);
};
std::ostream& operator<<(std::ostream& os, const Disturbance& d) { return os << d.name; }

testing::AssertionResult resize(PtySession& t) {
    t.scribble(clear_screen);
    t.resize(30, 100);
    return testing::AssertionSuccess();
}

testing::AssertionResult stop_and_continue(PtySession& t) {
    t.send_signal(SIGSTOP);
    auto halted = t.wait_for([&] { return stopped(t.pid()); }, "the program stopped");
    if (!halted) return halted;
    t.scribble(clear_screen);
    t.send_signal(SIGCONT);
    return testing::AssertionSuccess();
}

// The program leads a session of its own, so its process group has no
// parent to continue it: the system drops the stop.
testing::AssertionResult dropped_stop(PtySession& t) {
    t.scribble(clear_screen);
    t.send_signal(SIGTSTP);
    return testing::AssertionSuccess();
}

class E2eSignalsRepaint : public E2eSignals, public testing::WithParamInterface<Disturbance> {};

TEST_P(E2eSignalsRepaint, BringsTheEntryScreenBackWithEveryKeyWorking) {
    PtySession t(Command{});
    ASSERT_TRUE(enter_line(t, 1, "first"));
    ASSERT_TRUE(t.wait_for_row(8, " 2:"));
    t.type("ab");
    ASSERT_TRUE(t.wait_for_row(8, " 2:ab"));
    t.settle();
    ASSERT_TRUE(GetParam().apply(t));
    ASSERT_TRUE(t.wait_for_row(2, " " + std::string(title)));
    ASSERT_TRUE(t.wait_for_cursor(Pos{8, 6}));
    const std::vector<std::string> rows = entry_rows({"first", "ab"});
    for (int r = 1; r <= 8; ++r) EXPECT_EQ(t.line(r), rows[r - 1]) << "row " << r;
    t.type("c\x1b[D\x1b[D\x1b[3~");  // Left, Left, Del
    ASSERT_TRUE(t.wait_for_row(8, " 2:ac"));
    t.type("\r");
    ASSERT_TRUE(enter_lines(t, std::vector<std::string>(8, ""), 3));
    ASSERT_TRUE(t.wait_for_exit());
    EXPECT_EQ(t.status().shell(), 0);
    std::vector<std::string> lines(10, "");
    lines[0] = "first";
    lines[1] = "ac";
    EXPECT_EQ(announcement(), records(lines));
}

INSTANTIATE_TEST_SUITE_P(E2eSignals, E2eSignalsRepaint,
                         testing::Values(Disturbance{"resize", resize},
                                         Disturbance{"stop_and_continue", stop_and_continue},
                                         Disturbance{"dropped_stop", dropped_stop}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
