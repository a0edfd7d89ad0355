// Screen output. print_line with its fit test; put_text, which copies a
// row's worth of characters at a time straight into video memory; and
// put_char: one character on the display (the control characters, the
// glyphs, the wrap at the right edge and the line end that scrolls the view
// port), or on redirected standard output (one byte per character, every
// line end as CR LF, and the column the output has reached).
// The cursor-moving control characters stay although the program's own
// texts hold none: they are put_char's whole contract.
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

#include "common/characters.h"
#include "common/table.h"
#include "console/screen_internals.h"

namespace quentora {

namespace {

constexpr std::uint8_t blank = ' ';

std::uint8_t text_byte(char c) { return static_cast<std::uint8_t>(c); }

// Whether eight cells show eight glyphs (no control character among them)
// in `attr` already: the glyphs are spread into cells and compared four at
// a time.
bool eight_shown(const Cell* cells, const char* glyphs, std::uint8_t attr) {
    static_assert(sizeof(Cell) == 2 && offsetof(Cell, ch) == 0);
    if constexpr (std::endian::native != std::endian::little) return false;  // spread for little-endian
    std::uint64_t text;
    std::memcpy(&text, glyphs, sizeof text);
    constexpr std::uint64_t low = 0x2020202020202020ULL, high_bits = 0x8080808080808080ULL;
    if (((text - low) & ~text & high_bits) != 0) return false;  // a byte below 20h, perhaps
    const std::uint64_t attrs = std::uint64_t{attr} * 0x0100010001000100ULL;
    const auto spread = [](std::uint64_t four) {  // four bytes into the low bytes of four cells
        four = (four | four << 16) & 0x0000FFFF0000FFFFULL;
        return (four | four << 8) & 0x00FF00FF00FF00FFULL;
    };
    std::uint64_t have[2];
    std::memcpy(have, cells, sizeof have);
    return have[0] == (spread(text & 0xFFFFFFFF) | attrs) && have[1] == (spread(text >> 32) | attrs);
}

// The wrap happens only once there is a further character to place, so a
// row filled to the last column leaves the cursor past the edge.
void show_glyph(Console& c, std::uint8_t ch) {
    ScreenState& s = c.screen;
    if (s.cursor_column > s.width) new_line(c);
    write_cell(c, s.cursor_row, s.cursor_column, ch, s.output_attribute);
    ++s.cursor_column;
}

void sound_bell(Console& c) { c.platform.write_stdout(bell); }

void move_to_tab_stop(Console& c) {
    do show_glyph(c, blank);
    while ((c.screen.cursor_column - 1) % tab_width != 0);
    place_hardware_cursor(c);
}

void form_feed(Console& c) { clear_screen(c); }

void cursor_right(Console& c) {
    ScreenState& s = c.screen;
    if (s.cursor_column < s.width) {
        ++s.cursor_column;
    } else if (s.cursor_row < s.view_bottom) {
        ++s.cursor_row;
        s.cursor_column = 1;
    }
    place_hardware_cursor(c);
}

void cursor_left(Console& c) {
    ScreenState& s = c.screen;
    if (s.cursor_column > 1) {
        --s.cursor_column;
    } else if (s.cursor_row > s.view_top) {
        --s.cursor_row;
        s.cursor_column = s.width;
    }
    place_hardware_cursor(c);
}

void cursor_up(Console& c) {
    if (c.screen.cursor_row > c.screen.view_top) --c.screen.cursor_row;
    place_hardware_cursor(c);
}

void cursor_down(Console& c) {
    if (c.screen.cursor_row < c.screen.view_bottom) ++c.screen.cursor_row;
    place_hardware_cursor(c);
}

using Action = void (*)(Console&);

// The control characters the display acts on; the others show as glyphs.
constexpr Table<std::uint8_t, Action, 10> control_characters{{
    {bell, sound_bell},
    {tab, move_to_tab_stop},
    {line_feed, new_line},
    {0x0B, home_cursor},
    {0x0C, form_feed},
    {carriage_return, new_line},
    {0x1C, cursor_right},
    {0x1D, cursor_left},
    {0x1E, cursor_up},
    {0x1F, cursor_down},
}};

}  // namespace

void display_char(Console& c, std::uint8_t ch) {
    begin_screen_operation(c);
    if (const std::optional<Action> action = look_up(control_characters, ch)) {
        (*action)(c);
        return;
    }
    show_glyph(c, ch);
    place_hardware_cursor(c);
}

void put_char(Console& c, std::uint8_t ch) {
    if (c.screen.output_redirected)
        redirected_char(c, ch);
    else
        display_char(c, ch);
}

void echo_char(Console& c, std::uint8_t ch) { display_char(c, ch); }

// The glyphs of a run go straight into video memory, and a cell that
// already shows its glyph in the output attribute is not written again;
// the hardware cursor is placed once, after the run. Display and cursor end
// as if each character had been put on its own.
void echo_text(Console& c, std::string_view text) {
    begin_screen_operation(c);
    ScreenState& s = c.screen;
    VideoMemory& video = c.platform.video_memory();
    const int last_column = std::min<int>(s.width, video.width());
    bool placed = true;
    std::size_t i = 0;
    while (i < text.size()) {
        // A glyph past the edge goes on the next row first, as show_glyph puts it.
        if (text_byte(text[i]) >= 0x20 && s.cursor_column > s.width) new_line(c);
        if (text_byte(text[i]) < 0x20 || s.cursor_column > last_column || s.cursor_row > video.rows()) {
            display_char(c, text_byte(text[i++]));
            placed = true;
            continue;
        }
        // The glyphs that go on the rest of this row.
        const int row = s.cursor_row - 1;
        const int col = s.cursor_column - 1;
        const Cell* shown = video.row_cells(row) + col;
        const std::uint8_t attr = s.output_attribute;
        const char* glyphs = text.data() + i;
        const std::size_t room = std::min<std::size_t>(text.size() - i, last_column - col);
        std::size_t n = 0, first = room, end = 0;  // [first, end): the cells that differ
        for (;;) {
            while (n + 8 <= room && eight_shown(shown + n, glyphs + n, attr)) n += 8;
            if (n >= room || text_byte(glyphs[n]) < 0x20) break;
            if (shown[n].ch != text_byte(glyphs[n]) || shown[n].attr != attr) {
                first = std::min(first, n);
                end = n + 1;
            }
            ++n;
        }
        if (first < end) {
            Cell* cells = video.change_run(row, col + static_cast<int>(first), col + static_cast<int>(end));
            for (std::size_t k = first; k < end; ++k) cells[k - first] = Cell{text_byte(glyphs[k]), attr};
        }
        i += n;
        s.cursor_column = static_cast<std::uint8_t>(col + 1 + static_cast<int>(n));
        placed = false;
    }
    if (!placed) place_hardware_cursor(c);
}

// The function-key line never scrolls: a line end on it acts as on the
// bottom row of the view port.
void new_line(Console& c) {
    begin_screen_operation(c);
    ScreenState& s = c.screen;
    s.cursor_column = 1;
    if (s.cursor_row >= s.rows) s.cursor_row = s.view_bottom;
    if (s.cursor_row >= s.view_bottom)
        scroll_view_port(c);
    else
        ++s.cursor_row;
    place_hardware_cursor(c);
}

// ---- Texts ----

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

// ---- Redirected standard output ----

namespace {

// LF, VT, FF and CR all end the line.
bool ends_line(std::uint8_t ch) { return ch >= line_feed && ch <= carriage_return; }

constexpr int last_counted_column = 255;

// A tab moves to the next tab stop (columns 9, 17, 25, ...), as a terminal
// shows it. The column stops counting at the last one a byte holds.
std::uint8_t column_after(std::uint8_t column, std::uint8_t ch) {
    if (ends_line(ch)) return 1;
    const int next = ch == tab ? (column - 1) / tab_width * tab_width + tab_width + 1 : column + 1;
    return static_cast<std::uint8_t>(std::min(next, last_counted_column));
}

}  // namespace

void redirected_char(Console& c, std::uint8_t ch) {
    if (ch == line_feed) c.platform.write_stdout(carriage_return);
    c.platform.write_stdout(ch);
    if (ch == carriage_return) c.platform.write_stdout(line_feed);
    c.screen.redirected_column = column_after(c.screen.redirected_column, ch);
}

}  // namespace quentora
