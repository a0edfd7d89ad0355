// put_char on redirected standard output: one byte per character, every
// line end as CR LF, and the column the output has reached.
#include "console/screen_internals.h"

namespace quentora {

namespace {

constexpr std::uint8_t tab = 0x09;
constexpr std::uint8_t line_feed = 0x0A;
constexpr std::uint8_t carriage_return = 0x0D;

bool ends_line(std::uint8_t ch) { return ch >= 0x0A && ch <= 0x0D; }

// A tab moves to the next of the columns 9, 17, 25, ..., as a terminal shows it.
std::uint8_t column_after(std::uint8_t column, std::uint8_t ch) {
    if (ends_line(ch)) return 1;
    const int next = ch == tab ? (column - 1) / 8 * 8 + 9 : column + 1;
    return static_cast<std::uint8_t>(next > 255 ? 255 : next);
}

}  // namespace

void redirected_char(Program& p, std::uint8_t ch) {
    if (ch == line_feed) p.platform.write_stdout(carriage_return);
    p.platform.write_stdout(ch);
    if (ch == carriage_return) p.platform.write_stdout(line_feed);
    p.screen.redirected_column = column_after(p.screen.redirected_column, ch);
}

}  // namespace quentora
