#include "console/report_out.h"

#include <algorithm>

#include "program/program_end.h"

namespace quentora {

void report_out(Program& p, std::uint8_t ch) { p.platform.write_stdout(ch); }

namespace {

constexpr std::uint8_t cr = 0x0D;
constexpr std::uint8_t lf = 0x0A;

// Column 1 of the next row of the text view port. On its bottom row the
// view port scrolls instead, so that the report never lands on the
// function-key line and a later text never overwrites an earlier one.
void next_row(Program& p) {
    ScreenState& s = p.screen;
    s.cursor_column = 1;
    if (s.cursor_row < s.view_bottom) {
        ++s.cursor_row;
        return;
    }
    s.cursor_row = s.view_bottom;
    const Window view_port{static_cast<std::uint8_t>(s.view_top - 1), 0,
                           static_cast<std::uint8_t>(s.view_bottom - 1),
                           static_cast<std::uint8_t>(s.width - 1)};
    p.platform.scroll_up(view_port, 1, s.fill_attribute);
}

// The console prints at the BIOS cursor: keep it at the logical cursor, in
// the last column while the logical one stands past the edge.
void place_bios_cursor(Program& p) {
    const ScreenState& s = p.screen;
    const std::uint8_t column = std::min(s.cursor_column, s.width);
    p.platform.set_cursor_position(static_cast<std::uint8_t>(s.cursor_row - 1),
                                   static_cast<std::uint8_t>(column - 1));
}

}  // namespace

void report_char(Program& p, std::uint8_t ch) {
    ScreenState& s = p.screen;
    if (s.output_redirected || !s.first_operation_done) {
        report_out(p, ch);
        return;
    }
    const bool shown = ch != cr && ch != lf;
    if (shown && s.cursor_column > s.width) {
        next_row(p);
        place_bios_cursor(p);
    }
    report_out(p, ch);
    if (ch == cr) s.cursor_column = 1;
    else if (ch == lf) next_row(p);
    else ++s.cursor_column;
    place_bios_cursor(p);
}

void report_text(Program& p, std::string_view text) {
    for (char ch : text) report_char(p, static_cast<std::uint8_t>(ch));
}

}  // namespace quentora
