/*
 * Changes the cell grid and notes each change as it happens: a stamp and a column span for the
 * row, and the range of changed rows. Stamps come from one counter shared by all video memories,
 * so a copied or assigned grid gets newer ones than were handed out before. teletype works on top
 * of this, changing the grid through at and scroll_up.
 */
#include "platform/video_memory.h"

#include <algorithm>

#include "platform/platform.h"

namespace quentora {

VideoMemory::VideoMemory(int width, int rows)
    : width_(width), rows_(rows), cells_(width * rows), row_stamps_(rows), spans_(rows) {
    touch_all();
}

VideoMemory::VideoMemory(const VideoMemory& other)
    : width_(other.width_), rows_(other.rows_), cells_(other.cells_), row_stamps_(other.rows_),
      spans_(other.rows_) {
    touch_all();
}

VideoMemory& VideoMemory::operator=(const VideoMemory& other) {
    width_ = other.width_;
    rows_ = other.rows_;
    cells_ = other.cells_;
    row_stamps_.assign(rows_, 0);
    spans_.assign(rows_, Span{});
    // The kept scrolls moved the old contents and say nothing about the new ones.
    scroll_count_ = 0;
    touch_all();
    return *this;
}

void VideoMemory::touch_all() {
    for (int row = 0; row < rows_; ++row) {
        row_stamps_[row] = ++last_stamp;
        spans_[row] = {0, width_};
    }
    changed_rows_ = {0, rows_};
}

void VideoMemory::restart_spans() {
    // Rows outside changed_rows_ already have empty spans.
    for (int row = changed_rows_.first; row < changed_rows_.end; ++row) spans_[row] = {};
    changed_rows_ = {};
    spans_since_ = last_stamp;
}

void VideoMemory::resize(int width, int rows) {
    width_ = width;
    rows_ = rows;
    cells_.assign(width * rows, Cell{});
    row_stamps_.assign(rows, 0);
    spans_.assign(rows, Span{});
    touch_all();
}

void VideoMemory::scroll_up(const Window& w, int lines, std::uint8_t attr) {
    const int top = w.top, bottom = std::min<int>(w.bottom, rows_ - 1);
    const int left = w.left, right = std::min<int>(w.right, width_ - 1);
    if (top > bottom || left > right) return;
    const int height = bottom - top + 1;
    if (lines == 0 || lines >= height) lines = height;
    const int width = right - left + 1;
    for (int row = top; row <= bottom; ++row) {
        Cell* cells = change_run(row, left, right + 1);
        const int from = row + lines;
        if (from <= bottom) std::copy_n(&cells_[index(from, left)], width, cells);
        else std::fill_n(cells, width, Cell{' ', attr});
    }
    if (left != 0 || right != width_ - 1 || lines == height) return;
    // Stamped after the rows were touched, so the stamp equals the bottom row's. The fifth scroll
    // overwrites slot 0.
    scrolls_[scroll_count_++ % kept_scrolls] = RowScroll{last_stamp, top, bottom, lines, attr};
}

// Runs on the linear index: at width 80, four cells from column 78 fill 78 and 79, then columns 0
// and 1 of the next row. Stops at the grid's last cell, whatever is left of count.
void VideoMemory::write_repeated(int row, int col, Cell cell, int count) {
    for (int i = index(row, col); count > 0 && i < static_cast<int>(cells_.size()); ++i, --count) {
        cells_[i] = cell;
        touch(i / width_, i % width_);
    }
}

bool teletype(VideoMemory& video, TeletypeCursor& cursor, std::uint8_t byte) {
    const auto line_feed = [&] {
        if (cursor.row + 1 < video.rows()) {
            ++cursor.row;
        } else {
            // Copied before the scroll, which overwrites this cell.
            const Cell bottom_left = video.at(cursor.row, 0);
            video.scroll_up(Window{0, 0, static_cast<std::uint8_t>(video.rows() - 1),
                                   static_cast<std::uint8_t>(video.width() - 1)},
                            1, bottom_left.attr);
        }
    };
    switch (byte) {
        case 0x07:
            return true;
        case 0x08:
            if (cursor.col > 0) --cursor.col;
            return false;
        case 0x0A:
            line_feed();
            return false;
        case 0x0D:
            cursor.col = 0;
            return false;
        default:
            break;
    }
    video.at(cursor.row, cursor.col).ch = byte;
    if (++cursor.col >= video.width()) {
        cursor.col = 0;
        line_feed();
    }
    return false;
}

}  // namespace quentora
