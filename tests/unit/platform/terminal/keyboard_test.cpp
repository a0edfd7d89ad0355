#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "platform/pc_keyboard.h"
#include "platform/terminal/keyboard.h"
#include "support/refused_reads.h"

namespace quentora {
namespace {

using namespace std::chrono_literals;

std::array<int, 2> make_pipe() {
    std::array<int, 2> fds{};
    EXPECT_EQ(pipe(fds.data()), 0);
    return fds;
}

constexpr Key esc_key{0x1B, 0x01};
constexpr Key end_key{0xE0, 0x4F};

// The keyboard reads a pipe here: the bytes a terminal would deliver. Its
// clock is the test's: time moves only when the test says.
class Keyboard : public testing::Test {
protected:
    ~Keyboard() override {
        hang_up();
        close(fds_[0]);
    }
    void type(const std::string& bytes) {
        EXPECT_EQ(write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    void hang_up() {
        if (fds_[1] >= 0) close(fds_[1]);
        fds_[1] = -1;
    }
    std::vector<Key> keys() {
        std::vector<Key> got;
        while (const std::optional<Key> key = keyboard_.pop()) got.push_back(*key);
        return got;
    }
    // The keyboard looks at `ms` after the start, as a wait that ended then
    // (timed out, or woken by a signal) makes it.
    void look_at(int ms) {
        now_ = KeyTime{} + 1h + std::chrono::milliseconds(ms);
        keyboard_.waited(false);
        keyboard_.read_available();
    }

    std::array<int, 2> fds_ = make_pipe();
    KeyTime now_ = KeyTime{} + 1h;
    TerminalKeyboard keyboard_{fds_[0], true, [this] { return now_; }};
};

// Signal wake-ups come at any moment; the Esc waits its full delay from its
// own arrival whatever they do.
TEST_F(Keyboard, WakingEarlyNeitherDecidesAnEscNorMovesItsDeadline) {
    const int delay = static_cast<int>(escape_delay.count());
    type("a\x1b");
    look_at(0);
    EXPECT_EQ(keys(), (std::vector<Key>{{'a', 0x1E}}));
    for (const int wake : {1, 2, 30, delay - 1}) {
        look_at(wake);
        EXPECT_FALSE(keyboard_.has_key()) << "woken at " << wake << " ms";
        EXPECT_EQ(keyboard_.expiry_delay_ms(), delay - wake);
    }
    look_at(delay);
    EXPECT_EQ(keys(), std::vector<Key>{esc_key});
    EXPECT_EQ(keyboard_.expiry_delay_ms(), -1);
}

// Under a flood of signals the program may look again only after the
// deadline, with the rest of the key waiting unread: it still finishes it.
TEST_F(Keyboard, BytesThatCameWhileTheProgramWasBusyFinishTheirKey) {
    type("\x1b");
    look_at(0);
    type("[F");  // 2 ms later, but read only after the deadline
    look_at(static_cast<int>(escape_delay.count()) + 50);
    EXPECT_EQ(keys(), std::vector<Key>{end_key});
}

TEST_F(Keyboard, DiscardingDropsDecodedKeysAndHalfASequence) {
    type("xy\x1b[1;5");
    keyboard_.read_available();
    keyboard_.push(Key{0, 0});
    keyboard_.discard_typed_ahead();
    EXPECT_FALSE(keyboard_.has_key());
    EXPECT_EQ(keyboard_.expiry_delay_ms(), -1);
    type("q");
    keyboard_.read_available();
    EXPECT_EQ(keys(), (std::vector<Key>{{'q', 0x10}}));
}

TEST_F(Keyboard, AKeyboardThatHangsUpIsGoneButItsKeysStay) {
    type("z");
    hang_up();
    keyboard_.read_available();
    EXPECT_EQ(keys(), (std::vector<Key>{{'z', 0x2C}}));
    keyboard_.waited(true);  // the hang-up ends the next wait
    keyboard_.read_available();
    EXPECT_FALSE(keyboard_.present());
    EXPECT_TRUE(keyboard_.gone());
}

// Keys typed ahead stay in the terminal until the decoded ones are taken,
// and a key whose bytes straddle two reads still comes whole.
TEST_F(Keyboard, ReadsOnlyOnceTheDecodedKeysAreTaken) {
    const std::string paste = std::string(300, 'a') + "\x1b[D";  // past one read
    type(paste);
    keyboard_.read_available();
    const std::size_t first = keys().size();
    EXPECT_GT(first, 0u);
    EXPECT_LT(first, 300u);
    type("b");
    std::vector<Key> rest = keys();
    while (keyboard_.read_available(), keyboard_.has_key()) {
        const std::vector<Key> more = keys();
        rest.insert(rest.end(), more.begin(), more.end());
    }
    ASSERT_EQ(first + rest.size(), 302u);
    EXPECT_EQ(rest[rest.size() - 2], (Key{0xE0, 0x4B}));
    EXPECT_EQ(rest.back(), (Key{'b', 0x30}));
}

enum class Outcome { working, gone, failed, not_set_up };
std::ostream& operator<<(std::ostream& os, Outcome o) {
    return os << std::array{"working", "gone", "failed", "not set up"}[static_cast<int>(o)];
}

// In a child whose read() of the keyboard answers `err` (0: returns no
// byte), what the keyboard makes of it after a few looks.
Outcome keyboard_after_read_error(int err) {
    std::array<int, 2> fds = make_pipe();
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = fds[0];
        if (write(fds[1], "k", 1) != 1) _exit(3);  // so the poll says there is something
        if (!test::refuse_reads(fd, err)) _exit(3);
        TerminalKeyboard keyboard(fd, true);
        for (int look = 0; look < 3; ++look) keyboard.read_available();
        if (keyboard.has_key()) _exit(3);
        _exit(keyboard.gone() ? 1 : keyboard.failed() ? 2 : keyboard.present() ? 0 : 3);
    }
    close(fds[0]);
    close(fds[1]);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return Outcome::not_set_up;
    return std::array{Outcome::working, Outcome::gone, Outcome::failed,
                      Outcome::not_set_up}[WEXITSTATUS(status) & 3];
}

TEST(KeyboardReadError, SaysWhetherToWaitOnTheTerminalIsGoneOrItFailed) {
    const std::vector<std::pair<int, Outcome>> rows{
        {EINTR, Outcome::working}, {EAGAIN, Outcome::working},
        {EIO, Outcome::gone},      {ENXIO, Outcome::gone},
        {0, Outcome::gone},  // end of input: looking again would only spin
        {EINVAL, Outcome::failed}, {ENOMEM, Outcome::failed},
    };
    for (const auto& [err, outcome] : rows) {
        SCOPED_TRACE(err == 0 ? "no byte" : std::strerror(err));
        EXPECT_EQ(keyboard_after_read_error(err), outcome);
    }
}

}  // namespace
}  // namespace quentora
