#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <cstring>
#include <string>

#include "platform/terminal/session.h"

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

TEST(TerminalSession, TakesRawKeysAndGivesTheModesBackExactly) {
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
    EXPECT_EQ(pty.sent(), "\x1b[?1036s\x1b[?1036h");
    session.give_back("bye");
    EXPECT_EQ(pty.sent(), "bye\x1b[?1036r");
    EXPECT_TRUE(same_modes(pty.modes(), before));
}

// Keys typed before the program took the terminal (Ctrl-C among them)
// must still reach line entry: taking it must not throw input away.
TEST(TerminalSession, KeysTypedAheadSurviveTakingTheTerminal) {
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
TEST(TerminalSession, AContinueWithoutAStopKeepsTheUsersSavedMetaSetting) {
    PseudoTerminal pty;
    const termios before = pty.modes();
    TerminalSession session(pty.slave(), pty.slave(), restore);
    session.take();
    EXPECT_EQ(pty.sent(), "\x1b[?1036s\x1b[?1036h");
    std::raise(SIGCONT);
    EXPECT_EQ(pty.sent(), "");
    EXPECT_TRUE(session.take_events().continued);
    session.give_back("bye");
    EXPECT_EQ(pty.sent(), "bye\x1b[?1036r");
    EXPECT_TRUE(same_modes(pty.modes(), before));
}

TEST(TerminalSession, SignalsBecomeEventsAndWakeTheWait) {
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

TEST(TerminalSession, GivingBackPutsThePreviousHandlersBack) {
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

class TerminalSessionEnding : public testing::TestWithParam<int> {};

TEST_P(TerminalSessionEnding, EndsAtOnceWithTheTerminalGivenBack) {
    const int signal = GetParam();
    PseudoTerminal pty;
    const termios before = pty.modes();
    EXPECT_EXIT(
        {
            TerminalSession session(pty.slave(), pty.slave(), restore);
            session.take();
            std::raise(signal);
        },
        testing::ExitedWithCode(128 + signal), "");
    EXPECT_TRUE(same_modes(pty.modes(), before));
    EXPECT_EQ(pty.sent(), "\x1b[?1036s\x1b[?1036h\x1b[0mR\x1b[?1036r");
}

// The file being written still gets its data: the signal is only noted.
TEST_P(TerminalSessionEnding, IsOnlyNotedWhileAFileIsOpen) {
    const int signal = GetParam();
    EXPECT_EXIT(
        {
            TerminalSession session(-1, -1, restore);
            session.take();
            session.note_open_files(1);
            std::raise(signal);
            std::_Exit(session.deferred_ending_signal() == signal ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminalSessionEnding, testing::Values(SIGTERM, SIGHUP, SIGQUIT));

}  // namespace
}  // namespace quentora
