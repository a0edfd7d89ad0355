// The hardware cursor: always at the logical cursor, its shape given to the
// BIOS only when it changes.
#include <algorithm>

#include "console/screen_internals.h"

namespace quentora {

// In the past-the-edge column the cursor shows in the last column.
void place_cursor_position(Console& c) {
    const ScreenState& s = c.screen;
    const int column = std::min(s.cursor_column, s.width);
    c.platform.set_cursor_position(static_cast<std::uint8_t>(s.cursor_row - 1),
                                   static_cast<std::uint8_t>(column - 1));
}

namespace {

void set_shape(Console& c, CursorShape shape) {
    ScreenState& s = c.screen;
    if (s.shape_set_last == shape) return;
    c.platform.set_cursor_shape(shape);
    s.shape_set_last = shape;
}

}  // namespace

void place_hardware_cursor(Console& c) {
    place_cursor_position(c);
    set_shape(c, c.screen.cursor_visible ? c.screen.normal_shape : hidden_cursor_shape);
}

void home_cursor(Console& c) {
    c.screen.cursor_row = c.screen.view_top;
    c.screen.cursor_column = 1;
    place_hardware_cursor(c);
}

void show_hardware_cursor(Console& c, bool insert) {
    begin_screen_operation(c);
    place_cursor_position(c);
    set_shape(c, insert ? c.screen.insert_shape : c.screen.normal_shape);
}

void hide_hardware_cursor(Console& c) {
    begin_screen_operation(c);
    place_cursor_position(c);
    set_shape(c, hidden_cursor_shape);
}

void restore_hardware_cursor(Console& c) {
    begin_screen_operation(c);
    place_hardware_cursor(c);
}

}  // namespace quentora
