// The report's output on the screen: each character through the host's
// standard output, as the console shows it, with the logical cursor kept
// where the console's output stands.
#include "common/characters.h"
#include "console/screen_internals.h"

namespace quentora {

namespace {

// Column 1 of the next row of the text view port. On its bottom row the
// view port scrolls instead, so that the report never lands on the
// function-key line and a later text never overwrites an earlier one.
void next_row(Console& c) {
    ScreenState& s = c.screen;
    s.cursor_column = 1;
    if (s.cursor_row < s.view_bottom) {
        ++s.cursor_row;
        return;
    }
    s.cursor_row = s.view_bottom;
    scroll_view_port(c);
}

}  // namespace

void report_char(Console& c, std::uint8_t ch) {
    ScreenState& s = c.screen;
    if (s.output_redirected || !s.first_operation_done) {
        c.platform.write_stdout(ch);
        return;
    }
    // The console prints at the BIOS cursor: it is kept at the logical one.
    const bool shown = ch != carriage_return && ch != line_feed;
    if (shown && s.cursor_column > s.width) {
        next_row(c);
        place_cursor_position(c);
    }
    c.platform.write_stdout(ch);
    if (ch == carriage_return) s.cursor_column = 1;
    else if (ch == line_feed) next_row(c);
    else ++s.cursor_column;
    place_cursor_position(c);
}

void report_text(Console& c, std::string_view text) {
    for (char ch : text) report_char(c, static_cast<std::uint8_t>(ch));
}

}  // namespace quentora
