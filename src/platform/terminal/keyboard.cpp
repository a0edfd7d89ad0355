#include "platform/terminal/keyboard.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace quentora {

namespace {

std::uint8_t erase_byte_of(int fd) {
    termios modes{};
    if (fd < 0 || tcgetattr(fd, &modes) != 0) return 0x7F;
    const cc_t erase = modes.c_cc[VERASE];
    return erase == _POSIX_VDISABLE ? 0x7F : erase;
}

// How often discarding waits for the rest of a sequence before it gives up
// on a terminal that keeps sending.
constexpr int max_discard_waits = 8;

}  // namespace

TerminalKeyboard::TerminalKeyboard(int fd, bool utf8)
    : fd_(fd), utf8_(utf8), erase_(erase_byte_of(fd)), decoder_(erase_, utf8) {}

// One read of what is there; false when nothing was (or the terminal is gone).
bool TerminalKeyboard::read_once() {
    pollfd ready{fd_, POLLIN, 0};
    if (!present() || poll(&ready, 1, 0) <= 0) return false;
    std::array<std::uint8_t, 256> bytes{};
    const ssize_t count = read(fd_, bytes.data(), bytes.size());
    if (count > 0) {
        decoder_.feed(bytes.data(), static_cast<std::size_t>(count));
        last_byte_ = std::chrono::steady_clock::now();
        return true;
    }
    const bool hung_up = count == 0 ? (ready.revents & POLLHUP) != 0
                                    : errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK;
    if (hung_up) lost_ = true;
    return false;
}

void TerminalKeyboard::collect() {
    while (const std::optional<Key> key = decoder_.next()) keys_.push_back(*key);
}

// Bounded: the terminal is read only once every decoded key has been taken,
// so an endless paste waits in the terminal, not here. Reading on while
// no whole key came keeps a key whose bytes straddle two reads together.
void TerminalKeyboard::read_available() {
    while (!has_key() && read_once()) collect();
}

int TerminalKeyboard::expiry_delay_ms() const {
    if (!decoder_.pending()) return -1;
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - last_byte_)
                            .count();
    return waited >= escape_delay_ms ? 0 : escape_delay_ms - static_cast<int>(waited);
}

void TerminalKeyboard::expire() {
    if (!decoder_.pending()) return;
    if (const std::optional<Key> key = decoder_.expire()) keys_.push_back(*key);
    collect();
}

std::optional<Key> TerminalKeyboard::pop() {
    if (keys_.empty()) return std::nullopt;
    const Key key = keys_.front();
    keys_.pop_front();
    return key;
}

void TerminalKeyboard::discard_typed_ahead() {
    for (int waits = 0; present(); ++waits) {
        while (read_once()) {
            collect();
            keys_.clear();
        }
        if (!decoder_.pending() || waits == max_discard_waits) break;
        pollfd more{fd_, POLLIN, 0};
        if (poll(&more, 1, escape_delay_ms) <= 0) break;
    }
    decoder_ = KeyDecoder(erase_, utf8_);
    keys_.clear();
}

}  // namespace quentora
