/*
 * Turns keys and bytes into the EditKey values that a line editor takes, either a character to
 * store or a command. key_from_keyboard works from a character code, a scan code and the kind of
 * keyboard read, while key_from_code has a single byte to go by. The same code can therefore mean
 * different things: 0 with scan code 0 is a break from the keyboard, but an unassigned command as
 * a redirected byte.
 */
#include <gtest/gtest.h>

#include "console/editing_keys.h"

namespace quentora {
namespace {

using enum EditCommand;

struct KeyCase {
    Key key;
    // True when the key came through the enhanced read, where 0xE0 or 0xF0 with a scan code stands
    // for a grey key. In the standard read 0xE0 is an ordinary character.
    bool enhanced;
    EditKey want;
};

// A character code of 0 with a scan code leaves the choice to the scan code. A 0xE0 with scan code
// 0 stays a character even in the enhanced read, since there is no scan code to look up.
const KeyCase keyboard_cases[] = {
    {{'a', 0x1E}, false, character_key('a')},
    {{0, 0}, true, command_key(break_entry)},          // Ctrl-Break
    {{3, 0x2E}, true, command_key(break_entry)},       // Ctrl-C
    {{0x0D, 0x1C}, true, command_key(enter)},
    {{0x0A, 0x1C}, true, command_key(no_action)},      // Ctrl-Enter
    {{0x1B, 0x01}, true, command_key(erase_entry)},    // Esc
    {{0x08, 0x0E}, true, command_key(backspace)},
    {{0x09, 0x0F}, true, command_key(tab)},
    {{0x7F, 0x0E}, true, character_key(0x7F)},         // Ctrl-Backspace
    {{0x1A, 0x2C}, true, character_key(0x1A)},         // Ctrl-Z
    {{0x07, 0x22}, true, command_key(unassigned)},     // Ctrl-G
    {{0x14, 0x14}, true, command_key(label_row_toggle)},
    {{0x1C, 0x2B}, true, command_key(cursor_right)},   // Ctrl-Backslash
    {{0x1D, 0x1B}, true, command_key(cursor_left)},    // Ctrl-Right-bracket
    {{0x1E, 0x07}, true, command_key(unassigned)},     // Ctrl-Caret
    {{0xE9, 0}, true, character_key(0xE9)},            // Alt and keypad
    {{0, 0x3B}, false, command_key(function_key)},     // F1
    {{0, 0x44}, false, command_key(function_key)},     // F10
    {{0, 0x86}, true, command_key(function_key)},      // F12
    {{0, 0x4B}, false, command_key(cursor_left)},
    {{0, 0x73}, false, command_key(word_left)},
    {{0, 0x74}, false, command_key(word_right)},
    {{0, 0x4F}, false, command_key(go_to_end)},
    {{0, 0x75}, false, command_key(erase_to_end)},
    {{0, 0x52}, false, command_key(insert_toggle)},
    {{0, 0x48}, false, command_key(unassigned)},       // Up arrow
    {{0, 0x49}, false, command_key(unassigned)},       // PgUp: not in the table
    {{0xE0, 0x4D}, true, command_key(cursor_right)},   // grey Right arrow
    {{0xF0, 0x53}, true, command_key(delete_char)},
    {{0xE0, 0x47}, false, character_key(0xE0)},        // standard read: a character
    {{0xE0, 0}, true, character_key(0xE0)},
};

TEST(EditingKeys, KeyboardKeysBecomeCharactersOrCommands) {
    for (const KeyCase& c : keyboard_cases) {
        // The codes are converted to int for the message because bytes would print as characters,
        // many of them invisible here.
        EXPECT_EQ(key_from_keyboard(c.key, c.enhanced), c.want)
            << "key " << int(c.key.ch) << "/" << int(c.key.scan) << " enhanced " << c.enhanced;
    }
}

TEST(EditingKeys, RedirectedBytesUseTheControlTableOnly) {
    // Without a scan code 0xE0 cannot introduce a grey key and stays a character. Control codes
    // fall into three kinds: commands such as 2, unassigned ones such as 12, and those stored as
    // characters, such as 1, 19 and 26.
    const std::pair<std::uint8_t, EditKey> cases[] = {
        {0, command_key(unassigned)},    {1, character_key(1)},
        {2, command_key(word_left)},     {3, command_key(break_entry)},
        {5, command_key(erase_to_end)},  {10, command_key(no_action)},
        {11, command_key(go_to_start)},  {12, command_key(unassigned)},
        {13, command_key(enter)},        {14, command_key(go_to_end)},
        {18, command_key(insert_toggle)}, {19, character_key(19)},
        {21, command_key(erase_entry)},  {26, character_key(26)},
        {31, command_key(unassigned)},   {32, character_key(32)},
        {0xE0, character_key(0xE0)},     {0xFF, character_key(0xFF)},
    };
    for (const auto& [code, want] : cases) EXPECT_EQ(key_from_code(code), want) << int(code);
}

}  // namespace
}  // namespace quentora
