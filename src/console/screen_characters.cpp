// One character on the display: the control characters, the glyphs, the
// wrap at the right edge and the line end that scrolls the view port.
#include <array>

#include "console/screen_internals.h"

namespace quentora {

namespace {

constexpr std::uint8_t bell = 0x07;
constexpr std::uint8_t blank = ' ';

// The wrap happens only once there is a further character to place, so a
// row filled to the last column leaves the cursor past the edge.
void show_glyph(Program& p, std::uint8_t ch) {
    ScreenState& s = p.screen;
    if (s.cursor_column > s.width) new_line(p);
    write_cell(p, s.cursor_row, s.cursor_column, ch, s.output_attribute);
    ++s.cursor_column;
}

void sound_bell(Program& p) { p.platform.write_stdout(bell); }

void tab(Program& p) {
    do show_glyph(p, blank);
    while ((p.screen.cursor_column - 1) % 8 != 0);
    place_hardware_cursor(p);
}

void form_feed(Program& p) { clear_screen(p); }

void cursor_right(Program& p) {
    ScreenState& s = p.screen;
    if (s.cursor_column < s.width) {
        ++s.cursor_column;
    } else if (s.cursor_row < s.view_bottom) {
        ++s.cursor_row;
        s.cursor_column = 1;
    }
    place_hardware_cursor(p);
}

void cursor_left(Program& p) {
    ScreenState& s = p.screen;
    if (s.cursor_column > 1) {
        --s.cursor_column;
    } else if (s.cursor_row > s.view_top) {
        --s.cursor_row;
        s.cursor_column = s.width;
    }
    place_hardware_cursor(p);
}

void cursor_up(Program& p) {
    if (p.screen.cursor_row > p.screen.view_top) --p.screen.cursor_row;
    place_hardware_cursor(p);
}

void cursor_down(Program& p) {
    if (p.screen.cursor_row < p.screen.view_bottom) ++p.screen.cursor_row;
    place_hardware_cursor(p);
}

struct ControlCharacter {
    std::uint8_t ch;
    void (*action)(Program&);
};

constexpr std::array<ControlCharacter, 10> control_characters{{
    {bell, sound_bell},
    {0x09, tab},
    {0x0A, new_line},
    {0x0B, home_cursor},
    {0x0C, form_feed},
    {0x0D, new_line},
    {0x1C, cursor_right},
    {0x1D, cursor_left},
    {0x1E, cursor_up},
    {0x1F, cursor_down},
}};

}  // namespace

void display_char(Program& p, std::uint8_t ch) {
    begin_screen_operation(p);
    for (const ControlCharacter& control : control_characters) {
        if (control.ch == ch) {
            control.action(p);
            return;
        }
    }
    show_glyph(p, ch);
    place_hardware_cursor(p);
}

// Output to a file channel never takes the redirected path.
void put_char(Program& p, std::uint8_t ch) {
    if (p.screen.output_redirected && p.channels.selected == 0)
        redirected_char(p, ch);
    else
        display_char(p, ch);
}

void echo_char(Program& p, std::uint8_t ch) { display_char(p, ch); }

// The function-key line never scrolls: a line end on it acts as on the
// bottom row of the view port.
void new_line(Program& p) {
    begin_screen_operation(p);
    ScreenState& s = p.screen;
    s.cursor_column = 1;
    if (s.cursor_row >= s.rows) s.cursor_row = s.view_bottom;
    if (s.cursor_row >= s.view_bottom)
        scroll_view_port(p);
    else
        ++s.cursor_row;
    place_hardware_cursor(p);
}

}  // namespace quentora
