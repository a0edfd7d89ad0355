#include "console/display_handback.h"

#include <algorithm>

#include "console/screen.h"

namespace quentora {

namespace {

std::uint8_t found_rows(const ScreenState& s) {
    return s.found.last_row ? static_cast<std::uint8_t>(*s.found.last_row + 1) : 25;
}

bool has_palette(Adapter adapter) { return adapter == Adapter::ega || adapter == Adapter::vga; }

// A shape is visible when its first scan line is not below its last and
// the hiding bit is clear.
bool visible(CursorShape shape) { return (shape.start & 0x20) == 0 && shape.start <= shape.end; }

void set_mode_back(Program& p) {
    ScreenState& s = p.screen;
    p.platform.set_video_mode(s.found.mode, found_rows(s));
    s.cursor_row = s.view_top;
    s.cursor_column = 1;
}

// The mode set back has already blanked the whole display, the label row
// with it, so the row is only drawn again when the mode stayed.
void function_key_line_off(Program& p) {
    ScreenState& s = p.screen;
    if (!s.function_key_line_shown) return;
    s.function_key_line_shown = false;
    if (!s.mode_reset_done) draw_function_key_line(p);
}

void show_cursor_as_found(Program& p) {
    const ScreenState& s = p.screen;
    const std::uint8_t column = std::min(s.cursor_column, s.width);
    p.platform.set_cursor_position(static_cast<std::uint8_t>(s.cursor_row - 1),
                                   static_cast<std::uint8_t>(column - 1));
    p.platform.set_cursor_shape(visible(s.found.cursor_shape) ? s.found.cursor_shape
                                                              : s.normal_shape);
}

}  // namespace

void give_display_back(Program& p) {
    const ScreenState& s = p.screen;
    if (!s.first_operation_done) return;
    if (s.mode_reset_done) set_mode_back(p);
    if (has_palette(s.found.adapter)) p.platform.load_default_palette();
    p.platform.select_page(s.found.page);
    function_key_line_off(p);
    show_cursor_as_found(p);
}

}  // namespace quentora
