// The terminal backend's entry: whatever escapes the program (running out
// of memory above all) ends the run with the terminal given back first and
// then a message that says what happened, and status 255.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include "platform/host.h"

namespace quentora {
namespace {

// Takes the terminal as the program does, draws, then fails.
template <typename Failure>
int take_terminal_then_fail(Platform& platform) {
    platform.install_handlers();
    platform.set_cursor_shape({0x06, 0x07});
    platform.key_waiting();  // draws the display
    throw Failure("failed");
}

int out_of_memory(Platform& platform) {
    platform.install_handlers();
    platform.key_waiting();
    throw std::bad_alloc();
}

struct HostRun {
    int status = -1;
    std::string output;
    termios before{};
    termios after{};
};

// Runs `program` on the host with a fresh pseudo-terminal as its
// controlling terminal and all three standard handles.
HostRun run_on_a_terminal(HostedProgram program) {
    HostRun run;
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master, 0);
    EXPECT_EQ(grantpt(master), 0);
    EXPECT_EQ(unlockpt(master), 0);
    const std::string slave_name = ptsname(master);
    EXPECT_EQ(tcgetattr(master, &run.before), 0);
    const pid_t child = fork();
    if (child == 0) {
        setsid();
        const int slave = open(slave_name.c_str(), O_RDWR);
        ioctl(slave, TIOCSCTTY, 0);
        for (int fd = 0; fd < 3; ++fd) dup2(slave, fd);
        close(master);
        _exit(run_on_host(program));
    }
    std::array<char, 512> chunk{};
    for (;;) {
        pollfd ready{master, POLLIN, 0};
        if (poll(&ready, 1, 5000) <= 0) break;
        const ssize_t count = read(master, chunk.data(), chunk.size());
        if (count <= 0) break;  // EIO once the child has closed the terminal
        run.output.append(chunk.data(), static_cast<std::size_t>(count));
    }
    int status = 0;
    waitpid(child, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    EXPECT_EQ(tcgetattr(master, &run.after), 0);
    close(master);
    return run;
}

bool same_modes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

TEST(Host, AnEscapedFailureGivesTheTerminalBackThenSaysWhat) {
    const struct {
        const char* what;
        HostedProgram program;
        const char* message;
    } cases[] = {
        {"out of memory", out_of_memory, "quentora: out of memory"},
        {"any other exception", take_terminal_then_fail<std::runtime_error>, "quentora: failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const HostRun run = run_on_a_terminal(c.program);
        EXPECT_EQ(run.status, 255);
        EXPECT_TRUE(same_modes(run.before, run.after)) << "the terminal's modes are back";
        const std::size_t message = run.output.find(c.message);
        ASSERT_NE(message, std::string::npos) << run.output;
        // The cursor is shown again before the message, not after it.
        const std::size_t shown = run.output.rfind("\x1b[?25h", message);
        EXPECT_NE(shown, std::string::npos) << run.output;
    }
}

}  // namespace
}  // namespace quentora
