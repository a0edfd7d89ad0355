#include "console/line_display.h"

#include <algorithm>
#include <cstring>

#include "common/characters.h"
#include "console/console.h"

namespace quentora {

namespace {

// The first index at which two lines differ; none when they are equal.
// Eight characters are compared at a time.
std::size_t first_difference(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    std::size_t i = 0;
    for (; i + 8 <= common; i += 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a.data() + i, sizeof x);
        std::memcpy(&y, b.data() + i, sizeof y);
        if (x != y) break;
    }
    while (i < common && a[i] == b[i]) ++i;
    if (i == common && a.size() == b.size()) return std::string_view::npos;
    return i;
}

}  // namespace

EntryDisplay::EntryDisplay(Console& c)
    : c_(c), echoes_(!(c.screen.input_redirected && c.screen.output_redirected)) {}

void EntryDisplay::begin() {
    wrap_if_past_edge({}, 0);
    hide_cursor();
}

void EntryDisplay::show_cursor(bool insert) {
    if (echoes_) show_hardware_cursor(c_, insert);
}

void EntryDisplay::hide_cursor() {
    if (echoes_) hide_hardware_cursor(c_);
}

void EntryDisplay::restore_cursor() {
    if (echoes_) restore_hardware_cursor(c_);
}

void EntryDisplay::echo(std::uint8_t ch) { echo_char(c_, ch); }

// Each step goes one column left, from column 1 to the last column of the
// row above, and stops at row 1, column 1. Counted along the rows, the
// past-the-edge column is the first of the next row, one step from the last.
void EntryDisplay::step_back(std::size_t steps) {
    if (steps == 0) return;
    ScreenState& s = c_.screen;
    const std::size_t at = std::size_t{s.cursor_row - 1u} * s.width + (s.cursor_column - 1u);
    const std::size_t to = at > steps ? at - steps : 0;
    s.cursor_row = static_cast<std::uint8_t>(to / s.width + 1);
    s.cursor_column = static_cast<std::uint8_t>(to % s.width + 1);
}

// Back, or forward rewriting the characters passed over, so the display
// follows.
void EntryDisplay::walk(std::string_view line, std::size_t from, std::size_t to) {
    if (from > to) step_back(from - to);
    else if (from < to) echo_text(c_, line.substr(from, to - from));
}

// A cursor past the right edge is brought to column 1 of the next row by
// writing what stands there (a blank at the end of the line) and stepping
// back onto it.
void EntryDisplay::wrap_if_past_edge(std::string_view line, std::size_t cursor) {
    if (!echoes_ || c_.screen.cursor_column <= c_.screen.width) return;
    echo(cursor < line.size() ? static_cast<std::uint8_t>(line[cursor]) : ' ');
    step_back();
}

// Redraws from the first changed position to the end, blanks what a shorter
// line left behind, and steps back to the cursor index.
void EntryDisplay::edited(const LineEditor& editor, std::string_view line_before,
                          std::size_t cursor_before) {
    if (!echoes_) return;
    const std::string_view line = editor.line();
    const std::size_t changed = first_difference(line_before, line);
    if (changed == std::string_view::npos) {
        walk(line, cursor_before, editor.cursor());
    } else {
        walk(line_before, cursor_before, changed);
        walk(line, changed, line.size());
        const std::size_t removed = line_before.size() > line.size() ? line_before.size() - line.size() : 0;
        for (std::size_t i = 0; i < removed; ++i) echo(' ');
        step_back(line.size() + removed - editor.cursor());
    }
    wrap_if_past_edge(line, editor.cursor());
}

// Sounded through the screen's bell, which moves nothing.
void EntryDisplay::bell() { echo(quentora::bell); }

void EntryDisplay::label_row_toggle() {
    c_.screen.function_key_line_shown = !c_.screen.function_key_line_shown;
    draw_function_key_line(c_);
}

}  // namespace quentora
