#include "platform/windows/console_cells.h"

#include <algorithm>

#include "platform/cp437.h"

namespace quentora {

namespace {

constexpr std::uint32_t underline_percent = 25;
constexpr int colour_cell_lines = 8;
constexpr int monochrome_cell_lines = 14;

}  // namespace

ConsoleCell console_cell(Cell cell) {
    // Every byte has a glyph; control codes must not reach the console as
    // controls (wine would send them to the terminal raw). Code 0 is blank.
    return {static_cast<std::uint16_t>(cp437_to_unicode(cell.ch)), cell.attr};
}

CursorInfo cursor_info_for(CursorShape shape) {
    if (shape.start & 0x20) return {underline_percent, false};
    const int cell_lines = shape.end >= colour_cell_lines ? monochrome_cell_lines : colour_cell_lines;
    const int lines = std::max(1, shape.end - shape.start + 1);
    const int percent = std::clamp(lines * 100 / cell_lines, 1, 100);
    return {std::max<std::uint32_t>(underline_percent, static_cast<std::uint32_t>(percent)), true};
}

}  // namespace quentora
