#include "console/editing_keys.h"

#include <array>

#include "common/table.h"

namespace quentora {

namespace {

using enum EditCommand;

// Codes 0 to 31, whether typed with Ctrl or read from redirected input.
constexpr std::array<EditCommand, 32> control_characters = {
    unassigned,        // 0: only from redirected input
    character,         // Ctrl-A
    word_left,         // Ctrl-B
    break_entry,       // Ctrl-C
    character,         // Ctrl-D
    erase_to_end,      // Ctrl-E
    word_right,        // Ctrl-F
    unassigned,        // Ctrl-G
    backspace,         // Backspace, Ctrl-H
    tab,               // Tab, Ctrl-I
    no_action,         // Ctrl-J, Ctrl-Enter
    go_to_start,       // Ctrl-K
    unassigned,        // Ctrl-L
    enter,             // Enter, Ctrl-M
    go_to_end,         // Ctrl-N
    character,         // Ctrl-O
    character,         // Ctrl-P
    character,         // Ctrl-Q
    insert_toggle,     // Ctrl-R
    character,         // Ctrl-S
    label_row_toggle,  // Ctrl-T
    erase_entry,       // Ctrl-U
    character,         // Ctrl-V
    character,         // Ctrl-W
    character,         // Ctrl-X
    character,         // Ctrl-Y
    character,         // Ctrl-Z
    erase_entry,       // Esc
    cursor_right,      // Ctrl-Backslash
    cursor_left,       // Ctrl-Right-bracket
    unassigned,        // Ctrl-Caret
    unassigned,        // Ctrl-Underscore
};

// Scan codes not listed are unassigned.
constexpr Table<std::uint8_t, EditCommand, 25> extended_keys = {{
    {0x3B, function_key},  // F1
    {0x3C, function_key},
    {0x3D, function_key},
    {0x3E, function_key},
    {0x3F, function_key},
    {0x40, function_key},
    {0x41, function_key},
    {0x42, function_key},
    {0x43, function_key},
    {0x44, function_key},  // F10
    {0x85, function_key},  // F11, enhanced read only
    {0x86, function_key},  // F12, enhanced read only
    {0x4B, cursor_left},   // Left arrow
    {0x4D, cursor_right},  // Right arrow
    {0x73, word_left},     // Ctrl-Left arrow
    {0x74, word_right},    // Ctrl-Right arrow
    {0x47, go_to_start},   // Home
    {0x4F, go_to_end},     // End
    {0x75, erase_to_end},  // Ctrl-End
    {0x52, insert_toggle}, // Ins
    {0x53, delete_char},   // Del
    {0x48, unassigned},    // Up arrow
    {0x50, unassigned},    // Down arrow
    {0x77, unassigned},    // Ctrl-Home
    {0x76, unassigned},    // Ctrl-PgDn
}};

EditKey key_from_scan(std::uint8_t scan) {
    return command_key(look_up(extended_keys, scan).value_or(unassigned));
}

}  // namespace

EditKey key_from_code(std::uint8_t code) {
    if (code >= control_characters.size()) return character_key(code);
    const EditCommand command = control_characters[code];
    return command == character ? character_key(code) : command_key(command);
}

EditKey key_from_keyboard(Key key, bool enhanced) {
    if (key.ch == 0 && key.scan == 0) return command_key(break_entry);  // Ctrl-Break
    const bool cursor_block = enhanced && (key.ch == 0xE0 || key.ch == 0xF0);
    if (key.scan != 0 && (key.ch == 0 || cursor_block)) return key_from_scan(key.scan);
    return key_from_code(key.ch);
}

}  // namespace quentora
