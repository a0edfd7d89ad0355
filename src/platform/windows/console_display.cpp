/*
 * Draws the text memory into the console window by comparing it with shown_, a copy of what was
 * last drawn. Output goes into memory_ first and reaches the console in render, which gathers
 * changed cells into blocks, hands them to paint_rows and then places the caret. Clearing valid_
 * makes the next frame draw everything the window has room for. Without a console screen the
 * memory and cursor still work, but nothing is drawn.
 */
#include "platform/windows/console_display.h"

#include <algorithm>

#include "platform/windows/console_cells.h"

namespace quentora {

namespace {

// The window's edges are inclusive: 0 to 79 is 80 columns.
int window_cols(const ScreenInfo& info) { return info.window.right - info.window.left + 1; }
int window_rows(const ScreenInfo& info) { return info.window.bottom - info.window.top + 1; }

}  // namespace

ConsoleDisplay::Found ConsoleDisplay::find_screen(ConsoleApi& api) {
    Found found;
    found.present = api.has_output() && api.screen_info(found.info);
    return found;
}

// The screen is looked up first because the base class needs its geometry before the members here
// are initialised.
ConsoleDisplay::ConsoleDisplay(ConsoleApi& api) : ConsoleDisplay(api, find_screen(api)) {}

ConsoleDisplay::ConsoleDisplay(ConsoleApi& api, Found found)
    : BiosDisplay(adopted_geometry(found.present ? known_terminal_size(window_cols(found.info),
                                                                       window_rows(found.info))
                                                 : known_terminal_size(0, 0))),
      api_(api),
      present_(found.present),
      info_(found.info) {
    if (present_ && !api_.cursor_info(user_caret_)) user_caret_ = CursorInfo{};
    if (present_) {
        // From buffer to window coordinates: with the window's top at 100, buffer row 110 is
        // display row 10. The clamp covers a window larger than the display.
        cursor_.row = std::clamp(info_.cursor_row - info_.window.top, 0, memory_.rows() - 1);
        cursor_.col = std::clamp(info_.cursor_col - info_.window.left, 0, memory_.width() - 1);
    }
}

void ConsoleDisplay::console_write(std::uint8_t byte) {
    if (!teletype(memory_, cursor_, byte) || !present_) return;
    render();
    api_.beep();
}

void ConsoleDisplay::resized() {
    ScreenInfo info;
    if (!present_ || !api_.screen_info(info)) return;
    info_ = info;
    valid_ = false;
    // The window may sit elsewhere in the buffer now, so the caret must be positioned again.
    caret_at_.reset();
}

void ConsoleDisplay::paint_rows(int from, int to, int left, int right) {
    std::vector<ConsoleCell> cells;
    cells.reserve(static_cast<std::size_t>((to - from + 1) * (right - left + 1)));
    for (int row = from; row <= to; ++row)
        for (int col = left; col <= right; ++col) cells.push_back(console_cell(memory_.at(row, col)));
    const ConsoleRect region{info_.window.left + left, info_.window.top + from,
                             info_.window.left + right, info_.window.top + to};
    api_.write_cells(cells, region);
}

void ConsoleDisplay::render() {
    if (!present_) return;
    if (!cleared_) {
        api_.clear_window();
        cleared_ = true;
    }
    const int width = memory_.width();
    const int cols = std::min(width, window_cols(info_));
    const int rows = std::min(memory_.rows(), window_rows(info_));
    if (!valid_) shown_.assign(memory_.cells().size(), Cell{});
    // A block of consecutive changed rows, with the columns any of them changed.
    int block_top = -1, left = cols, right = -1;
    // One pass beyond the last row, which finds no change and so writes out a block reaching the
    // bottom. If row 2 changed in columns 5 to 9 and row 3 in 3 to 6, one call writes columns 3 to
    // 9 of both.
    for (int row = 0; row <= rows; ++row) {
        int first = cols, last = -1;
        for (int col = 0; row < rows && col < cols; ++col) {
            const Cell& cell = memory_.at(row, col);
            // shown_ is indexed by the display's width, even when the window shows fewer columns.
            if (valid_ && shown_[row * width + col] == cell) continue;
            shown_[row * width + col] = cell;
            first = std::min(first, col);
            last = col;
        }
        if (last >= 0) {
            if (block_top < 0) block_top = row;
            left = std::min(left, first);
            right = std::max(right, last);
        } else if (block_top >= 0) {
            paint_rows(block_top, row - 1, left, right);
            block_top = -1, left = cols, right = -1;
        }
    }
    valid_ = true;
    place_caret();
}

void ConsoleDisplay::place_caret() {
    CursorInfo caret = shape_ == startup_cursor_shape ? user_caret_ : cursor_info_for(shape_);
    if (caret.visible) {
        const int col = info_.window.left + std::min(cursor_.col, window_cols(info_) - 1);
        const int row = info_.window.top + std::min(cursor_.row, window_rows(info_) - 1);
        // Remembered only on success, so a refused call is tried again at the next frame.
        if (caret_at_ != std::pair{col, row} && api_.set_cursor_position(col, row))
            caret_at_ = std::pair{col, row};
    }
    if (caret_ != caret && api_.set_cursor_info(caret)) caret_ = caret;
}

void ConsoleDisplay::give_back() {
    if (!present_) return;
    render();
    // With the startup shape place_caret picks the user's own caret; render before it still used
    // the program's shape.
    shape_ = startup_cursor_shape;
    place_caret();
    api_.set_text_attribute(info_.attributes);
}

}  // namespace quentora
