// The console as the program sees it: the screen state with the platform
// it draws on, display adoption and give-back, the screen operations,
// prompted line entry, and the report's output on the screen. A failing
// operation throws StepFailed; the break command throws BreakCommand.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// What the console operations work on: the screen state and the host.
struct Console {
    explicit Console(Platform& host) : platform(host) {}
    Platform& platform;
    ScreenState screen;
};

// An optional 16-bit argument of a screen operation.
using Arg = std::optional<int>;

// Takes over the display as found; also sets both redirection flags.
// Changes nothing on the display: the first screen operation does that.
void adopt_display(Console& c);

// Every operation below that touches the display first runs the first
// screen operation, once per run. Out-of-range arguments fail with
// Failure::illegal_function_call, before anything changes.
void clear_screen(Console& c, Arg mode = {});
void locate_cursor(Console& c, Arg row = {}, Arg column = {}, Arg visible = {}, Arg start = {},
                   Arg stop = {});
void set_colors(Console& c, const std::vector<Arg>& colours);
void print_line(Console& c, std::string_view text);
void put_text(Console& c, std::string_view text);
void put_char(Console& c, std::uint8_t ch);
// put_char restricted to the display: the output redirection flag counts as clear.
void echo_char(Console& c, std::uint8_t ch);
// echo_char for each character of `text`.
void echo_text(Console& c, std::string_view text);
void new_line(Console& c);

// The hardware cursor at the logical cursor: shown in the insert or the
// normal shape, or hidden.
void show_hardware_cursor(Console& c, bool insert);
void hide_hardware_cursor(Console& c);
// Back to the visibility the screen state keeps.
void restore_hardware_cursor(Console& c);

// The function-key line as function_key_line_shown says: labels, or blanked.
void draw_function_key_line(Console& c);

// Gives the display back as found at start-up: mode, palette, page,
// function-key line and cursor; the text and colours on the display stay.
// Nothing happens when the screen was never used.
void give_display_back(Console& c);

// Prompted line entry: one line typed and edited at the logical cursor.
// A fixed length of 0 stores the line as typed; n above 0 stores a field
// of n characters, cut or filled with blanks.
inline constexpr std::uint16_t line_as_typed = 0;
// Flags. Without no_line_end_flag the entry ends with a line end;
// line_end_flag says so where the call is made and changes nothing.
inline constexpr std::uint16_t line_end_flag = 1;
inline constexpr std::uint16_t no_line_end_flag = 2;
void input_line(Console& c, std::string_view prompt, std::string& destination,
                std::uint16_t fixed_length, std::uint16_t flags);

// The texts of the program's start and end, on standard output. On the
// console, once the program has taken the display, the logical cursor
// follows what the console showed, so that the cursor the program leaves
// behind stands where the console's output ended.
void report_char(Console& c, std::uint8_t ch);
void report_text(Console& c, std::string_view text);

}  // namespace quentora
