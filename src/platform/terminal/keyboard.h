// The keyboard: the bytes of the keyboard terminal turned into BIOS keys,
// with the keys decoded but not yet read. It never blocks; the platform
// waits for it (its fd and how long an unfinished sequence may wait).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/key_queue.h"
#include "platform/platform.h"
#include "platform/terminal/key_decoder.h"

namespace quentora {

class TerminalKeyboard {
public:
    // The monotonic time the keys arrive at.
    using Clock = std::function<KeyTime()>;

    // `fd`: the keyboard terminal, -1 when there is none.
    TerminalKeyboard(int fd, bool utf8, Clock clock = KeyClock::now);

    // There is a keyboard and its reads work.
    bool present() const { return fd_ >= 0 && state_ == State::working; }
    // The terminal went away: it hung up, or its reads say it is no more.
    bool gone() const { return state_ == State::gone; }
    // Its reads fail for another reason, for good.
    bool failed() const { return state_ == State::failed; }
    int fd() const { return fd_; }

    // Once every decoded key has been taken: reads and decodes what the
    // terminal has, without waiting, until that makes a key or runs out;
    // then, when it ran out, decides the bytes held for an unfinished
    // sequence once their time is up. Reading comes first, so bytes that
    // arrived while the program was busy still finish their key however
    // late it looks.
    void read_available();
    // What a wait for the terminal found: `input` when it has something to
    // read, so the next read needs no look of its own first.
    void waited(bool input) {
        ready_ = input;
        drained_ = false;
    }
    // How long the held bytes may still wait for the rest, in ms, rounded
    // up; -1 when none are held. The deadline is fixed by the last byte,
    // so a wait that wakes early for something else does not move it.
    int expiry_delay_ms() const;

    bool has_key() const { return !keys_.empty(); }
    void push(Key key) { keys_.push(key); }
    std::optional<Key> pop() { return keys_.pop(); }
    // Drops every decoded key and every byte the terminal holds, including
    // the rest of a sequence that is still arriving.
    void discard_typed_ahead();

private:
    enum class State : std::uint8_t { working, gone, failed };

    bool read_once();
    void drop_all();  // reads what the terminal holds and drops its keys
    void collect();

    int fd_;
    bool utf8_;
    std::uint8_t erase_ = 0x7F;
    State state_ = State::working;
    bool ready_ = false;    // a wait found input: read without looking
    bool drained_ = false;  // the last read took all there was, and nothing was waited for since
    Clock clock_;
    KeyDecoder decoder_;
    KeyQueue keys_;
};

}  // namespace quentora
