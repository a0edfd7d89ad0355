// Turns the bytes a terminal sends for keys into the (character code, scan
// code) pairs the PC BIOS keyboard read gives, the enhanced-keyboard form.
// Pure: no I/O, so it can be fed any way the bytes arrive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "platform/pc_keyboard.h"
#include "platform/platform.h"

namespace quentora {

// How long a lone Esc (or an unfinished sequence) waits for its next byte.
inline constexpr int escape_delay_ms = 25;

class KeyDecoder {
public:
    // `erase` is the terminal's erase byte (termios VERASE), Backspace too;
    // 0 (the disabled value) and Esc are ignored.
    // `utf8`: typed characters outside ASCII arrive as UTF-8; otherwise
    // bytes 80h..FFh are Latin-1.
    explicit KeyDecoder(std::uint8_t erase = 0x7F, bool utf8 = true);

    void feed(const std::uint8_t* bytes, std::size_t count);
    // The next complete key, if the bytes fed so far make one. Never guesses:
    // bytes that could still grow into a longer key stay held.
    std::optional<Key> next();
    // Bytes are held that could still grow into a longer key (a lone Esc,
    // half a sequence or half a UTF-8 character).
    bool pending() const { return !held_.empty(); }
    // The silence after pending bytes has lasted escape_delay_ms: decide them
    // as they stand (a lone Esc is Esc; half a sequence one unknown key) and
    // give the next key; next() gives any further ones.
    std::optional<Key> expire();

private:
    void decode_held(bool at_silence);

    std::uint8_t erase_;
    bool utf8_;
    std::string held_;       // bytes not yet making a whole key
    std::deque<Key> ready_;  // decoded, not yet taken
};

}  // namespace quentora
