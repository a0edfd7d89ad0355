// The keyboard: the bytes of the keyboard terminal turned into BIOS keys,
// with the keys decoded but not yet read. It never blocks; the platform
// waits for it (its fd and how long an unfinished sequence may wait).
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>

#include "platform/terminal/key_decoder.h"
#include "platform/platform.h"

namespace quentora {

class TerminalKeyboard {
public:
    // `fd`: the keyboard terminal, -1 when there is none.
    TerminalKeyboard(int fd, bool utf8);

    // There is a keyboard and it has not hung up.
    bool present() const { return fd_ >= 0 && !lost_; }
    int fd() const { return fd_; }

    // Once every decoded key has been taken: reads and decodes what the
    // terminal has, without waiting, until that makes a key or runs out.
    void read_available();
    // How long the bytes held for an unfinished sequence may still wait for
    // the rest, in ms; -1 when none are held.
    int expiry_delay_ms() const;
    // The wait for the rest is over: decide the held bytes as they stand.
    void expire();

    bool has_key() const { return !keys_.empty(); }
    void push(Key key) { keys_.push_back(key); }
    std::optional<Key> pop();
    // Drops every decoded key and every byte the terminal holds, including
    // the rest of a sequence that is still arriving.
    void discard_typed_ahead();

private:
    bool read_once();
    void collect();

    int fd_;
    bool utf8_;
    std::uint8_t erase_ = 0x7F;
    bool lost_ = false;
    KeyDecoder decoder_;
    std::deque<Key> keys_;
    std::chrono::steady_clock::time_point last_byte_{};
};

}  // namespace quentora
