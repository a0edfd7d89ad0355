// The hardware cursor: always at the logical cursor, its shape given to the
// BIOS only when it changes.
#include <algorithm>

#include "console/screen_internals.h"

namespace quentora {

namespace {

// In the past-the-edge column the cursor shows in the last column.
void set_position(Program& p) {
    const ScreenState& s = p.screen;
    const int column = std::min(s.cursor_column, s.width);
    p.platform.set_cursor_position(static_cast<std::uint8_t>(s.cursor_row - 1),
                                   static_cast<std::uint8_t>(column - 1));
}

void set_shape(Program& p, CursorShape shape) {
    ScreenState& s = p.screen;
    if (s.shape_set_last == shape) return;
    p.platform.set_cursor_shape(shape);
    s.shape_set_last = shape;
}

}  // namespace

void place_hardware_cursor(Program& p) {
    set_position(p);
    set_shape(p, p.screen.cursor_visible ? p.screen.normal_shape : hidden_cursor_shape);
}

void home_cursor(Program& p) {
    p.screen.cursor_row = p.screen.view_top;
    p.screen.cursor_column = 1;
    place_hardware_cursor(p);
}

void show_hardware_cursor(Program& p, bool insert) {
    begin_screen_operation(p);
    set_position(p);
    set_shape(p, insert ? p.screen.insert_shape : p.screen.normal_shape);
}

void hide_hardware_cursor(Program& p) {
    begin_screen_operation(p);
    set_position(p);
    set_shape(p, hidden_cursor_shape);
}

void restore_hardware_cursor(Program& p) {
    begin_screen_operation(p);
    place_hardware_cursor(p);
}

}  // namespace quentora
