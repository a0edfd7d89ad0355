// Texts on the screen: print_line with its fit test, and put_text, which
// copies a row's worth of characters at a time straight into video memory.
#include "common/characters.h"
#include "console/screen_internals.h"

namespace quentora {

namespace {

// A text longer than this never fits on a row that is not empty.
constexpr std::size_t max_fitting_length = 255;

std::uint8_t byte_of(char c) { return static_cast<std::uint8_t>(c); }

// A text that would not fit on the rest of the row starts on a new one,
// unless the row is still empty.
bool fits(const ScreenState& s, std::size_t length) {
    const int column = s.output_redirected ? s.redirected_column : s.cursor_column;
    if (length == 0 || column == 1) return true;
    return length <= max_fitting_length && static_cast<int>(length) <= s.width - (column - 1);
}

// The characters that fit on the rest of the row, up to the first control
// character. Returns how many were copied.
std::size_t copy_row(Console& c, std::string_view text) {
    ScreenState& s = c.screen;
    const std::size_t room = s.width + 1 - s.cursor_column;  // space left on the row
    std::size_t n = 0;
    for (; n < room && n < text.size() && byte_of(text[n]) >= 0x20; ++n)
        write_cell(c, s.cursor_row, s.cursor_column + static_cast<int>(n), byte_of(text[n]),
                   s.output_attribute);
    s.cursor_column = static_cast<std::uint8_t>(s.cursor_column + n);
    return n;
}

}  // namespace

void print_line(Console& c, std::string_view text) {
    // The line end goes where the text goes: a new row, or CR LF on
    // redirected output.
    if (!fits(c.screen, text.size())) put_char(c, carriage_return);
    put_text(c, text);
    put_char(c, carriage_return);
}

void put_text(Console& c, std::string_view text) {
    if (text.empty()) return;
    if (c.screen.output_redirected) {
        for (char ch : text) put_char(c, byte_of(ch));
        return;
    }
    begin_screen_operation(c);
    std::size_t i = 0;
    while (i < text.size()) {
        i += copy_row(c, text.substr(i));
        // A control character, or the first character of the next row.
        if (i < text.size()) display_char(c, byte_of(text[i++]));
    }
    place_hardware_cursor(c);
}

}  // namespace quentora
