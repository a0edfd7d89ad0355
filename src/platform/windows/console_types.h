// The Win32 console's records as plain values, with the flag and key code
// numbers the console API defines, so that the backend's logic needs no
// <windows.h> and runs against a fake console as well as the real one.
#pragma once

#include <cstdint>

namespace quentora {

// KEY_EVENT_RECORD.
struct ConsoleKeyEvent {
    bool key_down = true;
    std::uint16_t repeat = 1;
    std::uint16_t vk = 0;       // virtual-key code
    std::uint16_t scan = 0;     // the scan code the keyboard reported
    std::uint16_t unicode = 0;  // the character, UTF-16; 0 for none
    std::uint32_t state = 0;    // dwControlKeyState
};

// What one read of the console input gives.
struct ConsoleInput {
    enum class Kind : std::uint8_t { key, resize, other };
    Kind kind = Kind::other;
    ConsoleKeyEvent key{};
};

// dwControlKeyState bits.
namespace key_state {
inline constexpr std::uint32_t right_alt = 0x0001;
inline constexpr std::uint32_t left_alt = 0x0002;
inline constexpr std::uint32_t right_ctrl = 0x0004;
inline constexpr std::uint32_t left_ctrl = 0x0008;
inline constexpr std::uint32_t shift = 0x0010;
inline constexpr std::uint32_t enhanced = 0x0100;
inline constexpr std::uint32_t alt = right_alt | left_alt;
inline constexpr std::uint32_t ctrl = right_ctrl | left_ctrl;
}  // namespace key_state

// CHAR_INFO: a UTF-16 character and the console attribute, whose low byte
// is the PC attribute.
struct ConsoleCell {
    std::uint16_t ch = ' ';
    std::uint16_t attr = 0x07;
    bool operator==(const ConsoleCell&) const = default;
};

// SMALL_RECT: inclusive, in buffer coordinates.
struct ConsoleRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const ConsoleRect&) const = default;
};

// CONSOLE_SCREEN_BUFFER_INFO, the parts the backend reads.
struct ScreenInfo {
    ConsoleRect window{0, 0, 79, 24};
    int cursor_col = 0;
    int cursor_row = 0;
    std::uint16_t attributes = 0x07;
};

// CONSOLE_CURSOR_INFO: the caret's height in percent of the cell, 1..100.
struct CursorInfo {
    std::uint32_t size = 25;
    bool visible = true;
    bool operator==(const CursorInfo&) const = default;
};

// Console modes the backend sets or clears.
namespace console_mode {
inline constexpr std::uint32_t processed_input = 0x0001;
inline constexpr std::uint32_t line_input = 0x0002;
inline constexpr std::uint32_t echo_input = 0x0004;
inline constexpr std::uint32_t window_input = 0x0008;
inline constexpr std::uint32_t quick_edit = 0x0040;
inline constexpr std::uint32_t virtual_terminal_input = 0x0200;
}  // namespace console_mode

}  // namespace quentora
