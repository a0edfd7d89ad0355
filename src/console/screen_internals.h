// What the screen operations share among themselves. Other callers use
// console.h.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "common/failure.h"

namespace quentora {

// Every range a screen argument may have lies within 0..255, so a check
// against its own range also refuses any value outside a byte.
inline bool within(Arg argument, int low, int high) {
    return !argument || (*argument >= low && *argument <= high);
}
inline void require(bool accepted) {
    if (!accepted) fail(Failure::illegal_function_call);
}

// The standard PC text attribute of a colour pair.
inline std::uint8_t text_attribute(std::uint8_t foreground, std::uint8_t background) {
    return static_cast<std::uint8_t>((foreground >= 16 ? 0x80 : 0) | (background & 7) << 4 |
                                     (foreground & 15));
}

// Mode reset, page, the due scroll and the palette: once, before the first
// operation that touches the display.
void begin_screen_operation(Console& c);

// The hardware (BIOS) cursor to the logical cursor, in the last column
// while the logical one stands past the edge; the shape stays.
void place_cursor_position(Console& c);
// The hardware cursor to the logical cursor, in the shape the cursor-visible
// flag asks for.
void place_hardware_cursor(Console& c);
// The logical and the hardware cursor to view top, column 1.
void home_cursor(Console& c);

// One cell, 1-based, straight into video memory.
void write_cell(Console& c, int row, int column, std::uint8_t ch, std::uint8_t attr);
// Rows top..bottom (1-based), every column, blanked with the fill attribute.
void blank_rows(Console& c, int top, int bottom);
// The text view port up by one row; the new bottom row blank.
void scroll_view_port(Console& c);

// put_char's two paths.
void display_char(Console& c, std::uint8_t ch);
void redirected_char(Console& c, std::uint8_t ch);

}  // namespace quentora
