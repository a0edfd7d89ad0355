// Cells of the display: direct writes, blanking and scrolling of rows.
#include "console/screen_internals.h"

namespace quentora {

namespace {

Window full_rows(const ScreenState& s, int top, int bottom) {
    return Window{static_cast<std::uint8_t>(top - 1), 0, static_cast<std::uint8_t>(bottom - 1),
                  static_cast<std::uint8_t>(s.width - 1)};
}

}  // namespace

void write_cell(Program& p, int row, int column, std::uint8_t ch, std::uint8_t attr) {
    VideoMemory& video = p.platform.video_memory();
    if (row < 1 || row > video.rows() || column < 1 || column > video.width()) return;
    video.at(row - 1, column - 1) = Cell{ch, attr};
}

void blank_rows(Program& p, int top, int bottom) {
    p.platform.scroll_up(full_rows(p.screen, top, bottom), 0, p.screen.fill_attribute);
}

// A view port of one row has nothing to move: it is blanked.
void scroll_view_port(Program& p) {
    const ScreenState& s = p.screen;
    const std::uint8_t lines = s.view_bottom > s.view_top ? 1 : 0;
    p.platform.scroll_up(full_rows(s, s.view_top, s.view_bottom), lines, s.fill_attribute);
}

}  // namespace quentora
