// Turns the bytes a terminal sends for keys into the (character code, scan
// code) pairs the PC BIOS keyboard read gives, the enhanced-keyboard form.
// Pure: no I/O, so it can be fed any way the bytes arrive.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/key_queue.h"
#include "platform/pc_keyboard.h"
#include "platform/platform.h"

namespace quentora {

// The time keys arrive at, read from a monotonic clock by the caller.
using KeyClock = std::chrono::steady_clock;
using KeyTime = KeyClock::time_point;

// How long a lone Esc (or an unfinished sequence) waits for its next byte.
// Long enough for the bytes of one key split over a slow link (tens of ms
// apart), short enough that Esc on its own still acts at once to the user.
inline constexpr std::chrono::milliseconds escape_delay{100};

class KeyDecoder {
public:
    // A sequence being dropped as its bytes come: a CSI or SS3 sequence
    // longer than any key's, or a string (OSC, DCS, APC, PM, SOS) of any
    // length; it ends as one unknown key.
    enum class Skip : std::uint8_t { none, csi, ss3, string };

    // `erase` is the terminal's erase byte (termios VERASE), Backspace too;
    // 0 (the disabled value) and Esc are ignored.
    // `utf8`: typed characters outside ASCII arrive as UTF-8; otherwise
    // bytes 80h..FFh are Latin-1.
    explicit KeyDecoder(std::uint8_t erase = 0x7F, bool utf8 = true);

    // Bytes that arrived at `now`.
    void feed(const std::uint8_t* bytes, std::size_t count, KeyTime now);
    // The next complete key, if the bytes fed so far make one. Never guesses:
    // bytes that could still grow into a longer key stay held.
    std::optional<Key> next();
    // Bytes are held that could still grow into a longer key (a lone Esc,
    // half a sequence or half a UTF-8 character).
    bool pending() const { return !held_.empty() || skip_ != Skip::none; }
    // When the held bytes are decided unless another byte comes first:
    // escape_delay after the last byte. Waking early changes nothing.
    std::optional<KeyTime> deadline() const;
    // The time is `now`. Once the deadline has come, the held bytes are
    // decided as they stand (a lone Esc is Esc; half a sequence one unknown
    // key) and next() gives them.
    void expire(KeyTime now);

private:
    void decode_held(bool at_silence);

    std::uint8_t erase_;
    bool utf8_;
    std::string held_;       // bytes not yet making a whole key
    Skip skip_ = Skip::none;
    KeyTime last_byte_{};    // when the last of them came
    KeyQueue ready_;         // decoded, not yet taken
};

}  // namespace quentora
