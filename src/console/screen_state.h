// The screen model: display size, text view port, logical cursor, colours,
// cursor shapes and the redirection flags. One instance for the whole run.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/platform.h"

namespace quentora {

struct ScreenState {
    std::uint8_t width = 80;        // display columns: 40 or 80
    std::uint8_t rows = 25;         // display rows: 25, 43 or 50
    std::uint8_t view_top = 1;      // text view port, 1-based rows
    std::uint8_t view_bottom = 24;
    bool function_key_line_shown = false;
    std::uint8_t cursor_row = 1;    // logical cursor, 1-based
    std::uint8_t cursor_column = 1; // may be width + 1: past the edge
    std::uint8_t foreground = 7;    // 0..31, 16 and up blinking
    std::uint8_t background = 0;    // 0..15
    std::uint8_t border = 0;        // 0..15
    std::uint8_t output_attribute = 0x07;
    std::uint8_t fill_attribute = 0x07;
    bool cursor_visible = false;
    CursorShape normal_shape{7, 7};
    CursorShape insert_shape{4, 7};
    std::optional<CursorShape> shape_set_last;  // last shape given to the BIOS, if any
    std::uint8_t display_page = 0;
    bool output_redirected = false; // standard output is not the console
    bool input_redirected = false;  // standard input is not the console
    std::uint8_t redirected_column = 1;

    // Display adoption, kept for the first screen operation and the end.
    VideoState found;               // the display as found at start-up
    bool monochrome = false;
    std::uint8_t text_mode = 3;     // the text mode of the chosen description: 1, 3 or 7
    bool mode_reset_due = false;
    bool mode_reset_done = false;
    bool scroll_due = false;
    bool first_operation_done = false;  // also: the screen was used
};

}  // namespace quentora
