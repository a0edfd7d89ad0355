// Texts on the screen: print_line with its fit test, and put_text, which
// copies a row's worth of characters at a time straight into video memory.
#include "files/announcement_file.h"
#include "console/screen_internals.h"

namespace quentora {

namespace {

constexpr std::uint8_t carriage_return = 0x0D;

std::uint8_t byte_of(char c) { return static_cast<std::uint8_t>(c); }

// A text that would not fit on the rest of the row starts on a new one,
// unless the row is still empty.
bool fits(const ScreenState& s, std::size_t length) {
    const int column = s.output_redirected ? s.redirected_column : s.cursor_column;
    if (length == 0 || column == 1) return true;
    return length < 256 && static_cast<int>(length) <= s.width - (column - 1);
}

// The characters that fit on the rest of the row, up to the first control
// character. Returns how many were copied.
std::size_t copy_row(Program& p, std::string_view text) {
    ScreenState& s = p.screen;
    const std::size_t room = s.width + 1 - s.cursor_column;
    std::size_t n = 0;
    for (; n < room && n < text.size() && byte_of(text[n]) >= 0x20; ++n)
        write_cell(p, s.cursor_row, s.cursor_column + static_cast<int>(n), byte_of(text[n]),
                   s.output_attribute);
    s.cursor_column = static_cast<std::uint8_t>(s.cursor_column + n);
    return n;
}

}  // namespace

void print_line(Program& p, std::string_view text) {
    if (p.channels.selected != 0) {
        print_line_to_channel(p, text);  // which also ends the selection
        return;
    }
    // The line end goes where the text goes: a new row, or CR LF on
    // redirected output.
    if (!fits(p.screen, text.size())) put_char(p, carriage_return);
    put_text(p, text);
    put_char(p, carriage_return);
}

void put_text(Program& p, std::string_view text) {
    if (text.empty()) return;
    if (p.screen.output_redirected) {
        for (char c : text) put_char(p, byte_of(c));
        return;
    }
    begin_screen_operation(p);
    std::size_t i = 0;
    while (i < text.size()) {
        i += copy_row(p, text.substr(i));
        // A control character, or the first character of the next row.
        if (i < text.size()) display_char(p, byte_of(text[i++]));
    }
    place_hardware_cursor(p);
}

}  // namespace quentora
