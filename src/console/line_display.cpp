#include "console/line_display.h"

#include <algorithm>

#include "common/characters.h"
#include "console/console.h"

namespace quentora {

namespace {

// The first index at which two lines differ; none when they are equal.
std::size_t first_difference(std::string_view a, std::string_view b) {
    const auto [ia, ib] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    if (ia == a.end() && ib == b.end()) return std::string_view::npos;
    return static_cast<std::size_t>(ia - a.begin());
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

void EntryDisplay::step_back() {
    ScreenState& s = c_.screen;
    if (s.cursor_column > 1) {
        --s.cursor_column;
    } else if (s.cursor_row > 1) {
        --s.cursor_row;
        s.cursor_column = s.width;
    }
}

// One position at a time, so the display follows: forward rewrites the
// character passed over.
void EntryDisplay::walk(std::string_view line, std::size_t from, std::size_t to) {
    for (; from > to; --from) step_back();
    for (; from < to; ++from) echo(static_cast<std::uint8_t>(line[from]));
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
        for (std::size_t i = line.size() + removed; i > editor.cursor(); --i) step_back();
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
