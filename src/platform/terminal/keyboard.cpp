#include "platform/terminal/keyboard.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <utility>

namespace quentora {

namespace {

std::uint8_t erase_byte_of(int fd) {
    termios modes{};
    if (fd < 0 || tcgetattr(fd, &modes) != 0) return 0x7F;
    const cc_t erase = modes.c_cc[VERASE];
    return erase == _POSIX_VDISABLE ? 0x7F : erase;
}

// What a failed read of the keyboard terminal says about it. Any error not
// listed is a failure for good.
struct ReadError {
    int error;
    bool transient;  // try again later; otherwise the terminal is gone
};

constexpr std::array read_errors{
    ReadError{EINTR, true},  ReadError{EAGAIN, true}, ReadError{EWOULDBLOCK, true},
    ReadError{EIO, false},   ReadError{ENXIO, false},
};

// How long discarding waits, in all, for the rest of sequences on a
// terminal that keeps sending.
constexpr auto max_discard_wait = 8 * escape_delay;

}  // namespace

TerminalKeyboard::TerminalKeyboard(int fd, bool utf8, Clock clock)
    : fd_(fd),
      utf8_(utf8),
      erase_(erase_byte_of(fd)),
      clock_(std::move(clock)),
      decoder_(erase_, utf8) {}

// One read of what is there; false when nothing was (or the terminal is
// gone or failed). Once the poll has said there is something, a read of
// nothing is the end of the terminal, never a reason to look again. A read
// that took less than it could found the terminal empty: until the next
// wait nothing more is looked for, so a key typed meanwhile is found by
// that wait.
bool TerminalKeyboard::read_once() {
    if (!present()) return false;
    if (!std::exchange(ready_, false)) {
        pollfd ready{fd_, POLLIN, 0};
        if (drained_ || poll(&ready, 1, 0) <= 0) return false;
    }
    std::array<std::uint8_t, 256> bytes{};
    const ssize_t count = read(fd_, bytes.data(), bytes.size());
    drained_ = count >= 0 && static_cast<std::size_t>(count) < bytes.size();
    if (count > 0) {
        // A printable ASCII byte, other than the erase byte, is a key of
        // its own; while the decoder holds nothing (so none of it belongs to
        // a sequence) such bytes go by it, as most of a paste does.
        std::size_t plain = 0;
        if (!decoder_.pending())
            for (; plain < static_cast<std::size_t>(count); ++plain) {
                const std::uint8_t byte = bytes[plain];
                if (byte < 0x20 || byte >= 0x7F || byte == erase_) break;
                keys_.push(ascii_key(byte));
            }
        if (plain < static_cast<std::size_t>(count))
            decoder_.feed(bytes.data() + plain, static_cast<std::size_t>(count) - plain, clock_());
        return true;
    }
    if (count == 0) {
        state_ = State::gone;
        return false;
    }
    const int error = errno;
    const auto row = std::find_if(read_errors.begin(), read_errors.end(),
                                  [&](const ReadError& r) { return r.error == error; });
    if (row == read_errors.end()) state_ = State::failed;
    else if (!row->transient) state_ = State::gone;
    return false;
}

void TerminalKeyboard::collect() {
    while (const std::optional<Key> key = decoder_.next()) keys_.push(*key);
}

void TerminalKeyboard::drop_all() {
    drained_ = false;
    while (read_once()) {
        collect();
        keys_.clear();
    }
}

// Bounded: the terminal is read only once every decoded key has been taken,
// so an endless paste waits in the terminal, not here. Reading on while no
// whole key came keeps a key whose bytes straddle two reads together; held
// bytes are decided only when the terminal has nothing more.
void TerminalKeyboard::read_available() {
    // Emptied by the last read: the next wait looks, and decides held bytes.
    if (has_key() || (drained_ && !ready_)) return;
    bool more = true;
    while (!has_key() && (more = read_once())) collect();
    if (more) return;
    decoder_.expire(clock_());
    collect();
}

int TerminalKeyboard::expiry_delay_ms() const {
    const std::optional<KeyTime> deadline = decoder_.deadline();
    if (!deadline) return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - clock_());
    return left.count() <= 0 ? 0 : static_cast<int>(left.count());
}

void TerminalKeyboard::discard_typed_ahead() {
    const KeyTime give_up = clock_() + max_discard_wait;
    for (;;) {
        drop_all();
        const int delay = expiry_delay_ms();
        if (!present() || delay <= 0 || clock_() >= give_up) break;
        pollfd more{fd_, POLLIN, 0};
        if (poll(&more, 1, delay) == 0) break;  // the rest is not coming
    }
    decoder_ = KeyDecoder(erase_, utf8_);
    keys_.clear();
}

}  // namespace quentora
