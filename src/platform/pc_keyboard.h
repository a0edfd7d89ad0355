// The codes the PC BIOS enhanced keyboard read gives for keys: the cursor and
// function keys with their Shift, Ctrl and Alt forms, the ASCII keys of the
// US layout, and what Alt makes of a key.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace quentora {

// A key the PC keyboard has no code for: an extended key no table names.
inline constexpr Key unknown_key{0x00, 0xFF};
inline constexpr Key backspace_key{0x08, 0x0E};
// What the keyboard read gives for Ctrl-Break, and what a wait that no key
// can end answers.
inline constexpr Key ctrl_break_key{0x00, 0x00};

// The keys that terminals send as escape sequences. back_tab stays last:
// the table of their codes is checked against it.
enum class NamedKey : std::uint8_t {
    up, down, left, right, home, end, page_up, page_down, insert, del,
    f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
    back_tab,
};

struct Modifiers {
    bool shift = false;
    bool alt = false;
    bool ctrl = false;
};

// The PC code of a named key held with `mods`. As the BIOS does, Alt wins
// over Ctrl and Ctrl over Shift.
Key named_key(NamedKey key, Modifiers mods);

// A 7-bit byte as the key that types it: the character with its US-layout
// scan code; control bytes as Ctrl+key (NUL as Ctrl-2, the PC's Ctrl-@).
Key ascii_key(std::uint8_t byte);

// The key pressed with Alt, by the scan code of the key without it; the
// unknown key where the PC has no Alt form.
Key alt_key(Key key);

}  // namespace quentora
