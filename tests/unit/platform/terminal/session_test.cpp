#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/terminal/session.h"
#include "support/refused_ioctls.h"

namespace quentora {
namespace {

// A pseudo-terminal: the session works on its slave side as keyboard and
// display; the test reads what was sent from the master side.
class PseudoTerminal {
public:
    PseudoTerminal() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        EXPECT_GE(master_, 0);
        EXPECT_EQ(grantpt(master_), 0);
        EXPECT_EQ(unlockpt(master_), 0);
        slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
        EXPECT_GE(slave_, 0);
    }
    ~PseudoTerminal() {
        close(slave_);
        close(master_);
    }
    int slave() const { return slave_; }
    void type(const std::string& keys) const {
        EXPECT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }
    termios modes() const {
        termios now{};
        EXPECT_EQ(tcgetattr(slave_, &now), 0);
        return now;
    }
    // Everything the slave side has sent so far.
    std::string sent() const {
        std::string out;
        std::array<char, 256> chunk{};
        pollfd ready{master_, POLLIN, 0};
        while (poll(&ready, 1, 50) > 0) {
            const ssize_t count = read(master_, chunk.data(), chunk.size());
            if (count <= 0) break;
            out.append(chunk.data(), static_cast<std::size_t>(count));
        }
        return out;
    }

private:
    int master_ = -1;
    int slave_ = -1;
};

constexpr std::string_view restore = "\x1b[0mR";

bool same_modes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

bool readable(int fd) {
    pollfd ready{fd, POLLIN, 0};
    return poll(&ready, 1, 0) == 1;
}

TEST(Session, TakesRawKeysAndGivesTheModesBackExactly) {
    PseudoTerminal pty;
    const termios before = pty.modes();
    TerminalSession session(pty.slave(), pty.slave(), restore);
    session.take();
    const termios raw = pty.modes();
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(raw.c_iflag & (ICRNL | INLCR | IGNCR | IXON | IXOFF), 0u);
    EXPECT_EQ(raw.c_cc[VMIN], 1);
    EXPECT_EQ(raw.c_cc[VTIME], 0);
    EXPECT_EQ(raw.c_oflag, before.c_oflag);  // output is processed as before
    EXPECT_EQ(pty.sent(), "\x1b[?1036s\x1b[?1036h\x1b[?1l\x1b=");
    session.give_back("bye");
    EXPECT_EQ(pty.sent(), "bye\x1b>\x1b[?1036r");
    EXPECT_TRUE(same_modes(pty.modes(), before));
}

// Keys typed before the program took the terminal (Ctrl-C among them)
// must still reach line entry: taking it must not throw input away.
TEST(Session, KeysTypedAheadSurviveTakingTheTerminal) {
    PseudoTerminal pty;
    termios waiting = pty.modes();
    waiting.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);  // so the keys show as readable
    tcsetattr(pty.slave(), TCSANOW, &waiting);
    pty.type("ab");
    pollfd arrived{pty.slave(), POLLIN, 0};
    ASSERT_EQ(poll(&arrived, 1, 2000), 1);
    TerminalSession session(pty.slave(), -1, restore);
    session.take();
    ASSERT_TRUE(readable(pty.slave()));
    std::array<char, 8> got{};
    EXPECT_EQ(read(pty.slave(), got.data(), got.size()), 2);
    EXPECT_EQ(std::string(got.data(), 2), "ab");
    session.give_back("");
}

// xterm keeps one saved value per mode: a second save before the restore
// would lose the user's own setting. A SIGCONT with no stop before it (sent
// by hand, or the shell's fg after a start in the background) must not save
// again.
TEST(Session, AContinueWithoutAStopKeepsTheUsersSavedMetaSetting) {
    PseudoTerminal pty;
    const termios before = pty.modes();
    TerminalSession session(pty.slave(), pty.slave(), restore);
    session.take();
    EXPECT_EQ(pty.sent(), "\x1b[?1036s\x1b[?1036h\x1b[?1l\x1b=");
    std::raise(SIGCONT);
    EXPECT_EQ(pty.sent(), "");
    EXPECT_TRUE(session.take_events().continued);
    session.give_back("bye");
    EXPECT_EQ(pty.sent(), "bye\x1b>\x1b[?1036r");
    EXPECT_TRUE(same_modes(pty.modes(), before));
}

TEST(Session, SignalsBecomeEventsAndWakeTheWait) {
    TerminalSession session(-1, -1, restore);
    session.take();
    EXPECT_FALSE(readable(session.wake_fd()));
    std::raise(SIGINT);
    std::raise(SIGWINCH);
    EXPECT_TRUE(readable(session.wake_fd()));
    session.drain_wake();
    EXPECT_FALSE(readable(session.wake_fd()));
    SignalEvents events = session.take_events();
    EXPECT_TRUE(events.break_key);
    EXPECT_TRUE(events.resized);
    EXPECT_FALSE(events.continued);
    std::raise(SIGCONT);
    events = session.take_events();
    EXPECT_FALSE(events.break_key);
    EXPECT_TRUE(events.continued);
    EXPECT_FALSE(session.take_events().continued);  // each event is seen once
    session.give_back("");
}

TEST(Session, GivingBackPutsThePreviousHandlersBack) {
    struct sigaction ignore{}, previous{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, &previous);
    {
        TerminalSession session(-1, -1, restore);
        session.take();
        struct sigaction during{};
        sigaction(SIGINT, nullptr, &during);
        EXPECT_NE(during.sa_handler, SIG_IGN);
        session.give_back("");
    }
    struct sigaction after{};
    sigaction(SIGINT, nullptr, &after);
    EXPECT_EQ(after.sa_handler, SIG_IGN);
    sigaction(SIGINT, &previous, nullptr);
}

// Where the ending cleanup shows that it ran, and when: on the display.
int cleanup_fd = -1;
void note_cleanup() noexcept {
    [[maybe_unused]] const ssize_t ignored = write(cleanup_fd, "[cleanup]", 9);
}

void no_core_dump() {
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
}

class SessionEnding : public testing::TestWithParam<int> {};

// The cleanup runs first, then the terminal is given back, then the process
// ends by the signal itself, so its parent sees which one.
TEST_P(SessionEnding, GivesTheTerminalBackAndEndsByTheSignal) {
    const int signal = GetParam();
    PseudoTerminal pty;
    const termios before = pty.modes();
    EXPECT_EXIT(
        {
            no_core_dump();
            cleanup_fd = pty.slave();
            TerminalSession::set_ending_cleanup(note_cleanup);
            TerminalSession session(pty.slave(), pty.slave(), restore);
            session.take();
            std::raise(signal);
            std::_Exit(0);
        },
        testing::KilledBySignal(signal), "");
    EXPECT_TRUE(same_modes(pty.modes(), before));
    EXPECT_EQ(pty.sent(), "\x1b[?1036s\x1b[?1036h\x1b[?1l\x1b=[cleanup]\x1b[0mR\x1b>\x1b[?1036r");
}

INSTANTIATE_TEST_SUITE_P(Signals, SessionEnding,
                         testing::Values(SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
                                         SIGXCPU, SIGPWR, SIGSYS, SIGRTMIN, SIGRTMAX, SIGSEGV,
                                         SIGBUS, SIGABRT, SIGFPE, SIGILL));

// Each frame keeps its buffer alive after the call below it returns, so
// the recursion cannot be turned into a loop; it never reaches its end.
volatile int deepest = -1;
int overflow_stack(int depth) {
    if (depth == deepest) return 0;
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    return overflow_stack(depth + 1) + frame[0];
}

TEST(SessionFault, AStackOverflowStillGivesTheTerminalBack) {
    PseudoTerminal pty;
    const termios before = pty.modes();
    EXPECT_EXIT(
        {
            no_core_dump();
            TerminalSession session(pty.slave(), pty.slave(), restore);
            session.take();
            std::_Exit(overflow_stack(0));
        },
        testing::KilledBySignal(SIGSEGV), "");
    EXPECT_TRUE(same_modes(pty.modes(), before));
    EXPECT_EQ(pty.sent(), "\x1b[?1036s\x1b[?1036h\x1b[?1l\x1b=\x1b[0mR\x1b>\x1b[?1036r");
}

// A full pipe that nobody reads stands for a terminal that hung.
void fill(int fd) {
    const int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    while (write(fd, "f", 1) == 1) {
    }
    fcntl(fd, F_SETFL, flags);
}

TEST(SessionFault, ADisplayThatReadsNothingDoesNotHoldUpTheEnd) {
    PseudoTerminal pty;
    const termios before = pty.modes();
    std::array<int, 2> display{};
    ASSERT_EQ(pipe(display.data()), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TerminalSession session(pty.slave(), display[1], restore);
        session.take();
        fill(display[1]);
        std::raise(SIGTERM);
        std::_Exit(0);
    }
    int status = 0;
    for (int waited_ms = 0; waitpid(child, &status, WNOHANG) == 0; waited_ms += 10) {
        if (waited_ms == 10000) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            FAIL() << "still running after 10 s";
        }
        usleep(10000);
    }
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_TRUE(same_modes(pty.modes(), before));
    EXPECT_EQ(fcntl(display[1], F_GETFL) & O_NONBLOCK, 0) << "left non-blocking for the shell";
    close(display[0]);
    close(display[1]);
}

// nohup's SIGHUP stays ignored: it was never going to end the program.
TEST(SessionFault, AnEndingSignalIgnoredFromTheStartStaysIgnored) {
    EXPECT_EXIT(
        {
            std::signal(SIGHUP, SIG_IGN);
            TerminalSession session(-1, -1, restore);
            session.take();
            std::raise(SIGHUP);
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
}

bool write_past_the_file_size_limit_fails(const std::string& path) {
    const rlimit nothing{0, RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &nothing);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    return write(fd, "x", 1) == -1 && errno == EFBIG;
}

// A write past the file-size limit is a failed write, not the end.
TEST(SessionFault, AWritePastTheFileSizeLimitFails) {
    const std::string path = testing::TempDir() + "quentora_fsize_test";
    EXPECT_EXIT(
        {
            TerminalSession session(-1, -1, restore);
            std::_Exit(write_past_the_file_size_limit_fails(path) ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    unlink(path.c_str());
}

// In a process group without a parent in its session (a tmux pane's
// command, setsid, ssh -t) the system drops the stop: the program must take
// the terminal back at once and repaint, or Enter no longer ends a line.
TEST(SessionStop, AStopThatIsDroppedRetakesTheTerminal) {
    PseudoTerminal pty;
    EXPECT_EXIT(
        {
            setsid();
            TerminalSession session(pty.slave(), pty.slave(), restore);
            session.take();
            std::raise(SIGTSTP);
            const bool woken = readable(session.wake_fd());
            std::_Exit(woken && session.take_events().continued ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EQ(pty.modes().c_lflag & (ICANON | ECHO), 0u);
    EXPECT_EQ(pty.sent(), "\x1b[?1036s\x1b[?1036h\x1b[?1l\x1b=\x1b[0mR\x1b>\x1b[?1036r\x1b[?1036s\x1b[?1036h\x1b[?1l\x1b=");
}

// A stop that happens gives the terminal back for the time being; the
// continue takes it again.
TEST(SessionStop, StoppedTheTerminalIsGivenBackUntilTheContinue) {
    PseudoTerminal pty;
    const termios before = pty.modes();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setpgid(0, 0);  // a group of its own, with its parent in the session
        TerminalSession session(pty.slave(), pty.slave(), restore);
        session.take();
        std::raise(SIGTSTP);
        std::_Exit(session.take_events().continued ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
    ASSERT_TRUE(WIFSTOPPED(status));
    EXPECT_TRUE(same_modes(pty.modes(), before));
    EXPECT_EQ(pty.sent(), "\x1b[?1036s\x1b[?1036h\x1b[?1l\x1b=\x1b[0mR\x1b>\x1b[?1036r");
    kill(child, SIGCONT);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(pty.modes().c_lflag & (ICANON | ECHO), 0u);
    EXPECT_EQ(pty.sent(), "\x1b[?1036s\x1b[?1036h\x1b[?1l\x1b=");
}

// The terminal calls that fail, made to fail with EIO in a child.
struct RefusedCalls {
    const char* name;
    std::vector<unsigned> requests;  // ioctl requests
};
std::ostream& operator<<(std::ostream& os, const RefusedCalls& c) { return os << c.name; }

class SessionRefused : public testing::TestWithParam<RefusedCalls> {};

// Used cooked, the keyboard would take Enter as the end of no line: the
// failure is thrown, and the terminal and the handlers stay as found.
TEST_P(SessionRefused, ARawModeThatCannotBeSetIsADeviceFailure) {
    PseudoTerminal pty;
    const termios before = pty.modes();
    EXPECT_EXIT(
        {
            if (!test::refuse_ioctls(GetParam().requests, EIO)) std::_Exit(2);
            TerminalSession session(pty.slave(), pty.slave(), restore);
            try {
                session.take();
            } catch (const DeviceFailure& failure) {
                struct sigaction now{};
                sigaction(SIGTERM, nullptr, &now);
                const bool as_found = now.sa_handler == SIG_DFL;
                std::_Exit(failure.error == FileError::device_error && as_found ? 0 : 1);
            }
            std::_Exit(3);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_TRUE(same_modes(pty.modes(), before));
    EXPECT_EQ(pty.sent(), "");
}

INSTANTIATE_TEST_SUITE_P(Calls, SessionRefused,
                         testing::Values(RefusedCalls{"get", {TCGETS}},
                                         RefusedCalls{"set", {TCSETS, TCSETSW, TCSETSF}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quentora
