// Text video memory: a grid of character cells, each a character byte and
// an attribute byte, with the BIOS operations every display implementation
// shares (scrolling, blanking, teletype output). It notes which rows changed
// and the latest scrolls, so that whatever shows it can bring a picture up
// to date in proportion to what changed.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace quentora {

struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 0x07;
    bool operator==(const Cell&) const = default;
};

struct Window;

// A scroll of whole rows (every column) up by `lines`, 1 or more.
struct RowScroll {
    std::uint64_t stamp = 0;  // when it happened, in change stamps
    int top = 0;
    int bottom = 0;
    int lines = 0;
    std::uint8_t fill_attr = 0x07;
};

class VideoMemory {
public:
    VideoMemory(int width, int rows);
    // A copy counts as changed everywhere: whoever watched the old contents
    // must look at every row again.
    VideoMemory(const VideoMemory& other);
    VideoMemory& operator=(const VideoMemory& other);

    int width() const { return width_; }
    int rows() const { return rows_; }

    // Writable access counts as a change of the cell.
    Cell& at(int row, int col) {
        touch(row, col);
        return cells_[index(row, col)];
    }
    const Cell& at(int row, int col) const { return cells_[index(row, col)]; }
    // The cells [first, end) of a row, to be written in place: all counted
    // as changed at once.
    Cell* change_run(int row, int first, int end) {
        touch(row, first);
        widen(spans_[row], end - 1);
        return &cells_[index(row, first)];
    }
    const Cell* row_cells(int row) const { return &cells_[index(row, 0)]; }
    const std::vector<Cell>& cells() const { return cells_; }

    void resize(int width, int rows);
    // Scrolls the window up by `lines` (0 blanks it) with blanks in `attr`.
    void scroll_up(const Window& window, int lines, std::uint8_t attr);
    // `count` copies of a cell from (row, col), continuing on the next rows.
    void write_repeated(int row, int col, Cell cell, int count);

    // Change stamps grow with every change of any video memory; a row's
    // stamp is that of its latest change.
    std::uint64_t stamp() const { return last_stamp; }
    std::uint64_t row_stamp(int row) const { return row_stamps_[row]; }
    // The latest scrolls of whole rows, oldest first; only the last few are
    // kept, so a watcher that missed more must compare every changed row.
    static constexpr int kept_scrolls = 4;
    int scroll_count() const { return scroll_count_; }
    const RowScroll& scroll(int n) const { return scrolls_[n % kept_scrolls]; }
    // The columns [first, end) of a row that hold every change made to it
    // after `since`; the whole row when the spans were restarted after it.
    struct Span {
        int first = 0;
        int end = 0;
    };
    Span changed_span(int row, std::uint64_t since) const {
        return since >= spans_since_ ? spans_[row] : Span{0, width_};
    }
    // Likewise the rows [first, end) that hold every such change.
    Span changed_rows(std::uint64_t since) const {
        return since >= spans_since_ ? changed_rows_ : Span{0, rows_};
    }
    // Whoever has just shown every change starts the spans afresh, so that
    // the next frame looks only at what changes after it.
    void restart_spans();

private:
    int index(int row, int col) const { return row * width_ + col; }
    static void widen(Span& span, int at) {
        if (span.first >= span.end) span = {at, at + 1};
        else if (at < span.first) span.first = at;
        else if (at >= span.end) span.end = at + 1;
    }
    void touch(int row, int col) {
        row_stamps_[row] = ++last_stamp;
        widen(spans_[row], col);
        widen(changed_rows_, row);
    }
    void touch_all();

    static inline std::uint64_t last_stamp = 0;
    int width_;
    int rows_;
    std::vector<Cell> cells_;
    std::vector<std::uint64_t> row_stamps_;
    std::vector<Span> spans_;
    Span changed_rows_;
    std::uint64_t spans_since_ = 0;  // the spans hold every change after this stamp
    std::array<RowScroll, kept_scrolls> scrolls_{};
    int scroll_count_ = 0;  // scrolls ever made
};

// DOS console output through the BIOS teletype: prints at the cursor,
// keeping the cell's attribute, wraps at the right edge, scrolls the whole
// display at the bottom. Returns true when the byte was the bell.
struct TeletypeCursor {
    int row = 0;
    int col = 0;
};
bool teletype(VideoMemory& video, TeletypeCursor& cursor, std::uint8_t byte);

}  // namespace quentora
