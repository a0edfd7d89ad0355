// The editing keys: what each key of the keyboard, or each byte of
// redirected standard input, means to line entry.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace quentora {

enum class EditCommand : std::uint8_t {
    character,  // not a command: the key's code goes into the line
    enter,
    break_entry,
    cursor_left,
    cursor_right,
    word_left,
    word_right,
    go_to_start,
    go_to_end,
    erase_to_end,
    erase_entry,
    no_action,
    backspace,
    delete_char,
    tab,
    insert_toggle,
    label_row_toggle,
    function_key,
    unassigned,
};

// A key as line entry sees it: a character with its code, or a command.
struct EditKey {
    EditCommand command = EditCommand::character;
    std::uint8_t ch = 0;
    bool operator==(const EditKey&) const = default;
};

inline constexpr EditKey character_key(std::uint8_t ch) { return {EditCommand::character, ch}; }
inline constexpr EditKey command_key(EditCommand c) { return {c, 0}; }

// A character code: 0 to 31 through the control character table, the rest
// characters.
EditKey key_from_code(std::uint8_t code);
// A key from the BIOS keyboard read; `enhanced` when the enhanced read is in
// use, which reports the separate cursor keys with E0h or F0h.
EditKey key_from_keyboard(Key key, bool enhanced);

}  // namespace quentora
