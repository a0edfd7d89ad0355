// Text video memory: a grid of character cells, each a character byte and
// an attribute byte, with the BIOS operations every display implementation
// shares (scrolling, blanking, teletype output).
#pragma once

#include <cstdint>
#include <vector>

namespace quentora {

struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 0x07;
    bool operator==(const Cell&) const = default;
};

struct Window;

class VideoMemory {
public:
    VideoMemory(int width, int rows);

    int width() const { return width_; }
    int rows() const { return rows_; }

    Cell& at(int row, int col) { return cells_[index(row, col)]; }
    const Cell& at(int row, int col) const { return cells_[index(row, col)]; }
    const std::vector<Cell>& cells() const { return cells_; }

    void resize(int width, int rows);
    void fill(Cell cell);
    // Scrolls the window up by `lines` (0 blanks it) with blanks in `attr`.
    void scroll_up(const Window& window, int lines, std::uint8_t attr);
    // `count` copies of a cell from (row, col), continuing on the next rows.
    void write_repeated(int row, int col, Cell cell, int count);

private:
    int index(int row, int col) const { return row * width_ + col; }

    int width_;
    int rows_;
    std::vector<Cell> cells_;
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
