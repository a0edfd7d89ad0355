// Cells of the display: direct writes, blanking and scrolling of rows; the
// hardware cursor, always at the logical cursor, its shape given to the
// BIOS only when it changes; and the function-key line, the last display
// row below the view port: one label per 8 columns, or blank.
#include <algorithm>
#include <string>

#include "console/screen_internals.h"

namespace quentora {

namespace {

Window full_rows(const ScreenState& s, int top, int bottom) {
    return Window{static_cast<std::uint8_t>(top - 1), 0, static_cast<std::uint8_t>(bottom - 1),
                  static_cast<std::uint8_t>(s.width - 1)};
}

}  // namespace

void write_cell(Console& c, int row, int column, std::uint8_t ch, std::uint8_t attr) {
    VideoMemory& video = c.platform.video_memory();
    if (row < 1 || row > video.rows() || column < 1 || column > video.width()) return;
    video.at(row - 1, column - 1) = Cell{ch, attr};
}

void blank_rows(Console& c, int top, int bottom) {
    c.platform.scroll_up(full_rows(c.screen, top, bottom), 0, c.screen.fill_attribute);
}

// A view port of one row has nothing to move: it is blanked.
void scroll_view_port(Console& c) {
    const ScreenState& s = c.screen;
    const std::uint8_t lines = s.view_bottom > s.view_top ? 1 : 0;
    c.platform.scroll_up(full_rows(s, s.view_top, s.view_bottom), lines, s.fill_attribute);
}


namespace {

constexpr int label_width = 8;

// No key has a text of its own, so a label is the key's number alone.
std::string label(int key) {
    std::string text = std::to_string(key);
    text.resize(label_width, ' ');
    return text;
}

void draw_labels(Console& c) {
    const ScreenState& s = c.screen;
    for (int key = 1; key <= s.width / label_width; ++key) {
        const std::string text = label(key);
        for (int i = 0; i < label_width; ++i)
            write_cell(c, s.rows, (key - 1) * label_width + i + 1,
                       static_cast<std::uint8_t>(text[i]), s.output_attribute);
    }
}

}  // namespace

void draw_function_key_line(Console& c) {
    begin_screen_operation(c);
    const ScreenState& s = c.screen;
    if (s.function_key_line_shown)
        draw_labels(c);
    else
        c.platform.write_repeated(static_cast<std::uint8_t>(s.rows - 1), 0, ' ', s.fill_attribute,
                                  s.width);
}

// ---- The hardware cursor ----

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
