// The display taken over as found at start-up, completed by the first
// screen operation, and given back as found at the end.
// The monochrome, CGA and EGA rules stay although a terminal always reports
// a VGA: they are the whole contract of adoption, and other hosts differ.
#include <algorithm>

#include "console/screen_internals.h"

namespace quentora {

namespace {

// A display description: the text mode the program can set for it.
struct Description {
    std::uint8_t mode;
    std::uint8_t width;
    bool monochrome;
};
constexpr Description monochrome_80x25{7, 80, true};
constexpr Description colour_40x25{1, 40, false};
constexpr Description colour_80x25{3, 80, false};

bool is_text_mode(std::uint8_t mode) { return mode <= 3 || mode == 7; }
bool is_ega_or_vga(Adapter a) { return a == Adapter::ega || a == Adapter::vga; }

// The row count the BIOS reports; 25 when it does not answer.
std::uint8_t found_rows(const VideoState& v) {
    return v.last_row ? static_cast<std::uint8_t>(*v.last_row + 1) : 25;
}

Description choose_description(const VideoState& v) {
    if (v.adapter == Adapter::mda || v.adapter == Adapter::hercules || v.mode == 7)
        return monochrome_80x25;
    return v.width == 40 ? colour_40x25 : colour_80x25;
}

// 43 and 50 rows need an adapter that has the fonts for them and a monitor
// with more than 200 lines.
bool rows_accepted(int rows, const VideoState& v) {
    const bool tall_monitor = v.monitor != Monitor::colour_200_line;
    switch (rows) {
        case 25: return true;
        case 43: return is_ega_or_vga(v.adapter) && tall_monitor;
        case 50: return v.adapter == Adapter::vga && tall_monitor;
        default: return false;
    }
}

void take_size(ScreenState& s, const VideoState& v) {
    const Description d = choose_description(v);
    const int reported_rows = found_rows(v);
    s.mode_reset_due =
        !is_text_mode(v.mode) || v.width != d.width || !rows_accepted(reported_rows, v);
    s.width = d.width;
    s.rows = static_cast<std::uint8_t>(s.mode_reset_due ? 25 : reported_rows);
    s.text_mode = d.mode;
    s.monochrome = d.monochrome;
    s.view_top = 1;
    s.view_bottom = static_cast<std::uint8_t>(s.rows - 1);
}

void take_colours_and_shapes(ScreenState& s) {
    s.foreground = 7;
    s.background = 0;
    s.border = 0;
    s.output_attribute = s.fill_attribute = text_attribute(7, 0);
    // The monochrome character cell has 14 scan lines; the others 8.
    const std::uint8_t end = s.monochrome && s.rows == 25 ? 12 : 7;
    s.normal_shape = {end, end};
    s.insert_shape = {4, end};
}

// A cursor on the last display row would sit on the function-key line: the
// row above it is taken, and the view port scrolled once to make it free.
void take_cursor(ScreenState& s, const VideoState& v) {
    if (s.mode_reset_due) {
        s.cursor_row = s.cursor_column = 1;
        return;
    }
    s.cursor_row = static_cast<std::uint8_t>(std::min(v.cursor_row + 1, int{s.rows}));
    s.cursor_column = static_cast<std::uint8_t>(std::min(v.cursor_col + 1, int{s.width}));
    s.scroll_due = s.cursor_row == s.rows;
    if (s.scroll_due) --s.cursor_row;
}

// ---- Giving the display back ----


// A shape is visible when its first scan line is not below its last and
// the hiding bit is clear.
bool visible(CursorShape shape) { return (shape.start & 0x20) == 0 && shape.start <= shape.end; }

void set_mode_back(Console& c) {
    ScreenState& s = c.screen;
    c.platform.set_video_mode(s.found.mode, found_rows(s.found));
    s.cursor_row = s.view_top;
    s.cursor_column = 1;
}

// The mode set back has already blanked the whole display, the label row
// with it, so the row is only drawn again when the mode stayed.
void function_key_line_off(Console& c) {
    ScreenState& s = c.screen;
    if (!s.function_key_line_shown) return;
    s.function_key_line_shown = false;
    if (!s.mode_reset_done) draw_function_key_line(c);
}

void show_cursor_as_found(Console& c) {
    const ScreenState& s = c.screen;
    place_cursor_position(c);
    c.platform.set_cursor_shape(visible(s.found.cursor_shape) ? s.found.cursor_shape
                                                              : s.normal_shape);
}

}  // namespace

void adopt_display(Console& c) {
    ScreenState& s = c.screen;
    const VideoState v = c.platform.video_state();
    s.found = v;
    take_size(s, v);
    take_colours_and_shapes(s);
    s.display_page = v.page;
    take_cursor(s, v);
    s.output_redirected = !c.platform.handle_is_console(1);
    s.input_redirected = !c.platform.handle_is_console(0);
    s.redirected_column = 1;
}

void begin_screen_operation(Console& c) {
    ScreenState& s = c.screen;
    if (s.first_operation_done) return;
    s.first_operation_done = true;
    if (s.mode_reset_due) {
        c.platform.set_video_mode(s.text_mode, s.rows);
        s.mode_reset_done = true;
    }
    c.platform.select_page(s.display_page);
    if (s.scroll_due) {
        s.scroll_due = false;
        scroll_view_port(c);
    }
    if (is_ega_or_vga(s.found.adapter)) c.platform.load_default_palette();
}


void give_display_back(Console& c) {
    const ScreenState& s = c.screen;
    if (!s.first_operation_done) return;
    if (s.mode_reset_done) set_mode_back(c);
    if (is_ega_or_vga(s.found.adapter)) c.platform.load_default_palette();
    c.platform.select_page(s.found.page);
    function_key_line_off(c);
    show_cursor_as_found(c);
}

}  // namespace quentora
