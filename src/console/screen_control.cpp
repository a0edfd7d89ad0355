// The statements that set up the display: clearing, cursor placement, colours.
// Modes, arguments and adapter rules the entry sequence never uses stay: they
// are these statements' whole contract, and other hosts reach part of them.
#include "console/screen_internals.h"

namespace quentora {

namespace {

// The function-key line lies below the view port; while its labels are off
// the cursor may be placed on it.
bool row_allowed(const ScreenState& s, int row) {
    if (row >= s.view_top && row <= s.view_bottom) return true;
    return row == s.rows && !s.function_key_line_shown;
}

// The colour pair an EGA in monochrome mode 7 can show: normal or reverse video.
bool ega_monochrome(const ScreenState& s) {
    return s.found.adapter == Adapter::ega && s.text_mode == 7;
}
bool reverse_video(std::uint8_t foreground, std::uint8_t background) {
    return (foreground & 7) == 0 && (background & 7) == 7;
}

// These adapters take the border from the palette, not from the BIOS call.
bool border_settable(const ScreenState& s) {
    const VideoState& v = s.found;
    if (v.adapter == Adapter::ega) return v.monitor != Monitor::enhanced_colour;
    return v.adapter != Adapter::mcga && v.adapter != Adapter::vga;
}

Arg colour_argument(const std::vector<Arg>& colours, std::size_t i) {
    return i < colours.size() ? colours[i] : Arg{};
}

}  // namespace

void clear_screen(Console& c, Arg mode) {
    require(within(mode, 0, 2));
    begin_screen_operation(c);
    ScreenState& s = c.screen;
    if (mode == 1) return;  // a graphics-only clear; nothing in text modes
    if (mode == 0)
        blank_rows(c, 1, s.rows - 1);
    else
        blank_rows(c, s.view_top, s.view_bottom);
    if (mode != 2) draw_function_key_line(c);
    home_cursor(c);
}

void locate_cursor(Console& c, Arg row, Arg column, Arg visible, Arg start, Arg stop) {
    ScreenState& s = c.screen;
    require(within(visible, 0, 1));
    require(within(start, 0, 31) && within(stop, 0, 31));
    require(start || !stop);
    require(!row || row_allowed(s, *row));
    require(within(column, 1, s.width));
    begin_screen_operation(c);
    if (visible) s.cursor_visible = *visible == 1;
    if (start) {
        const auto end = static_cast<std::uint8_t>(stop.value_or(*start));
        s.normal_shape = {static_cast<std::uint8_t>(*start), end};
        s.insert_shape.end = end;
    }
    if (row) s.cursor_row = static_cast<std::uint8_t>(*row);
    if (column) s.cursor_column = static_cast<std::uint8_t>(*column);
    place_hardware_cursor(c);
}

void set_colors(Console& c, const std::vector<Arg>& colours) {
    require(!colours.empty() && colours.size() <= 3);
    const Arg foreground = colour_argument(colours, 0);
    const Arg background = colour_argument(colours, 1);
    const Arg border = colour_argument(colours, 2);
    require(within(foreground, 0, 31) && within(background, 0, 15) && within(border, 0, 15));
    begin_screen_operation(c);

    ScreenState& s = c.screen;
    s.foreground = static_cast<std::uint8_t>(foreground.value_or(s.foreground));
    s.background = static_cast<std::uint8_t>(background.value_or(s.background));
    s.border = static_cast<std::uint8_t>(border.value_or(s.border));
    if (ega_monochrome(s) && !reverse_video(s.foreground, s.background)) s.background = 0;
    s.output_attribute = s.fill_attribute = text_attribute(s.foreground, s.background);
    if (border_settable(s))
        c.platform.set_border(static_cast<std::uint8_t>(s.border + 16 * ((s.background & 8) / 8)));
}

}  // namespace quentora
