#include "console/editing_keys.h"

#include "common/table.h"

namespace quentora {

namespace {

using enum EditCommand;

// Codes 0 to 31, whether typed with Ctrl or read from redirected input.
constexpr Table<std::uint8_t, EditCommand, 32> control_characters = {{
    {0, unassigned},        // 0: only from redirected input
    {1, character},         // Ctrl-A
    {2, word_left},         // Ctrl-B
    {3, break_entry},       // Ctrl-C
    {4, character},         // Ctrl-D
    {5, erase_to_end},      // Ctrl-E
    {6, word_right},        // Ctrl-F
    {7, unassigned},        // Ctrl-G
    {8, backspace},         // Backspace, Ctrl-H
    {9, tab},               // Tab, Ctrl-I
    {10, no_action},        // Ctrl-J, Ctrl-Enter
    {11, go_to_start},      // Ctrl-K
    {12, unassigned},       // Ctrl-L
    {13, enter},            // Enter, Ctrl-M
    {14, go_to_end},        // Ctrl-N
    {15, character},        // Ctrl-O
    {16, character},        // Ctrl-P
    {17, character},        // Ctrl-Q
    {18, insert_toggle},    // Ctrl-R
    {19, character},        // Ctrl-S
    {20, label_row_toggle}, // Ctrl-T
    {21, erase_entry},      // Ctrl-U
    {22, character},        // Ctrl-V
    {23, character},        // Ctrl-W
    {24, character},        // Ctrl-X
    {25, character},        // Ctrl-Y
    {26, character},        // Ctrl-Z
    {27, erase_entry},      // Esc
    {28, cursor_right},     // Ctrl-Backslash
    {29, cursor_left},      // Ctrl-Right-bracket
    {30, unassigned},       // Ctrl-Caret
    {31, unassigned},       // Ctrl-Underscore
}};
static_assert(has_one_row_for_each(control_characters, [](std::uint8_t code) { return code < 32; }),
              "every control character has its meaning");
// Its rows stand in code order, so a code is its own row number.
static_assert([] {
    for (std::size_t code = 0; code < control_characters.size(); ++code)
        if (control_characters[code].key != code) return false;
    return true;
}(), "the control characters are in code order");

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
    const EditCommand command = code < control_characters.size() ? control_characters[code].value : character;
    return command == character ? character_key(code) : command_key(command);
}

EditKey key_from_keyboard(Key key, bool enhanced) {
    if (key.ch == 0 && key.scan == 0) return command_key(break_entry);  // Ctrl-Break
    const bool cursor_block = enhanced && (key.ch == 0xE0 || key.ch == 0xF0);
    if (key.scan != 0 && (key.ch == 0 || cursor_block)) return key_from_scan(key.scan);
    return key_from_code(key.ch);
}

}  // namespace quentora
