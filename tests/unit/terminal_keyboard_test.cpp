/*
 * Feeds bytes through a pipe and checks the keys, each a character and a scan code, that the
 * keyboard decodes from them. A test fills the pipe with type, has read_available fetch and decode
 * the bytes, and collects the result with keys. An Esc that may begin a sequence is held until
 * expire settles it; expiry_delay_ms gives -1 when nothing is held.
 */
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/pc_keyboard.h"
#include "platform/terminal/keyboard.h"

namespace quentora {
namespace {

std::array<int, 2> make_pipe() {
    std::array<int, 2> fds{};
    EXPECT_EQ(pipe(fds.data()), 0);
    return fds;
}

// The keyboard reads a pipe here: the bytes a terminal would deliver.
class TerminalKeyboardTest : public testing::Test {
protected:
    ~TerminalKeyboardTest() override {
        hang_up();
        close(fds_[0]);
    }
    void type(const std::string& bytes) {
        EXPECT_EQ(write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    void hang_up() {
        if (fds_[1] >= 0) close(fds_[1]);
        // Marks the end as closed, so the destructor can call this again after a test already has.
        fds_[1] = -1;
    }
    std::vector<Key> keys() {
        std::vector<Key> got;
        while (const std::optional<Key> key = keyboard_.pop()) got.push_back(*key);
        return got;
    }

    // Must stay above keyboard_: members are built in order, and the keyboard is given the read
    // end.
    std::array<int, 2> fds_ = make_pipe();
    TerminalKeyboard keyboard_{fds_[0], true};
};

TEST_F(TerminalKeyboardTest, AHeldEscIsDecidedOnlyWhenTheWaitIsOver) {
    type("a\x1b");
    keyboard_.read_available();
    EXPECT_EQ(keys(), (std::vector<Key>{{'a', 0x1E}}));
    EXPECT_GE(keyboard_.expiry_delay_ms(), 0);  // held, waiting for more
    keyboard_.expire();
    EXPECT_EQ(keys(), (std::vector<Key>{{0x1B, 0x01}}));
    EXPECT_EQ(keyboard_.expiry_delay_ms(), -1);
}

TEST_F(TerminalKeyboardTest, DiscardingDropsDecodedKeysAndHalfASequence) {
    // The sequence lacks its final byte. If the half survived the discarding, the q typed later
    // would complete it instead of coming out as a key.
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

TEST_F(TerminalKeyboardTest, AKeyboardThatHangsUpIsGoneButItsKeysStay) {
    type("z");
    hang_up();
    // Bytes written before the close can still be read from the pipe; the next read meets its end.
    keyboard_.read_available();
    EXPECT_EQ(keys(), (std::vector<Key>{{'z', 0x2C}}));
    keyboard_.read_available();
    EXPECT_FALSE(keyboard_.present());
}

// Keys typed ahead stay in the terminal until the decoded ones are taken,
// and a key whose bytes straddle two reads still comes whole.
TEST_F(TerminalKeyboardTest, ReadsOnlyOnceTheDecodedKeysAreTaken) {
    // 300 letters and one Left key make 301 keys from 303 bytes; the b typed later makes 302.
    const std::string paste = std::string(300, 'a') + "\x1b[D";  // past one read
    type(paste);
    keyboard_.read_available();
    const std::size_t first = keys().size();
    EXPECT_GT(first, 0u);
    EXPECT_LT(first, 300u);
    type("b");
    std::vector<Key> rest = keys();
    // Reads before it tests, so the loop ends at the first read that yields no key.
    while (keyboard_.read_available(), keyboard_.has_key()) {
        const std::vector<Key> more = keys();
        rest.insert(rest.end(), more.begin(), more.end());
    }
    // Asserted rather than expected, because the indexing below needs at least two keys in rest.
    ASSERT_EQ(first + rest.size(), 302u);
    EXPECT_EQ(rest[rest.size() - 2], (Key{0xE0, 0x4B}));
    EXPECT_EQ(rest.back(), (Key{'b', 0x30}));
}

}  // namespace
}  // namespace quentora
