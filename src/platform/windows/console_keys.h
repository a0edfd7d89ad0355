// A console key record as the key the PC BIOS enhanced read gives: the
// character as code page 437 and the scan code the keyboard reported, the
// cursor and function keys with their BIOS codes for Shift, Ctrl and Alt.
// Both flavours of records are understood: Windows' own (ENHANCED_KEY on
// the grey keys, Esc as 1Bh, the Alt-numpad character on Alt's release) and
// wine's (no ENHANCED_KEY, Esc as 0, synthetic modifier records, vk 0
// records for sequences it does not know).
#pragma once

#include <optional>

#include "platform/platform.h"
#include "platform/windows/console_types.h"

namespace quentora {

// The key the record types, or none when it types nothing (a release, a
// modifier, a key the PC has no code for, an Alt-numpad digit).
std::optional<Key> bios_key(const ConsoleKeyEvent& event);

}  // namespace quentora
