#include "platform/terminal/renderer.h"

#include <algorithm>

#include "platform/cp437.h"

namespace quentora {

namespace {

constexpr Cell cleared{' ', 0x07};  // what the terminal holds after a clear

bool is_blank(std::uint8_t ch) { return ch == ' ' || ch == 0x00 || ch == 0xFF; }
int background(int attr) { return (attr >> 4) & 7; }

// A blank's foreground cannot be seen, so blanks on the same background
// look the same.
bool looks_same(Cell a, Cell b) {
    return a == b || (is_blank(a.ch) && is_blank(b.ch) && background(a.attr) == background(b.attr));
}

// Whether `cell` can be written with the terminal's colours set for `attr`.
bool fits(Cell cell, int attr) {
    return cell.attr == attr || (attr >= 0 && is_blank(cell.ch) && background(cell.attr) == background(attr));
}

// PC colours count blue=1, red=4; ANSI the other way round.
int ansi(int pc) { return ((pc & 1) << 2) | (pc & 2) | ((pc >> 2) & 1); }

std::string fg_param(int attr) { return std::to_string((attr & 8 ? 90 : 30) + ansi(attr & 7)); }
std::string bg_param(int attr) { return std::to_string(40 + ansi(background(attr))); }

std::string full_sgr(int attr) {
    return "\x1b[0;" + std::string(attr & 0x80 ? "5;" : "") + fg_param(attr) + ';' + bg_param(attr) + 'm';
}

std::string delta_sgr(int from, int to) {
    std::string params;
    const auto add = [&](const std::string& p) { params += (params.empty() ? "" : ";") + p; };
    if ((from ^ to) & 0x80) add(to & 0x80 ? "5" : "25");
    if ((from ^ to) & 0x0F) add(fg_param(to));
    if ((from ^ to) & 0x70) add(bg_param(to));
    return "\x1b[" + params + 'm';
}

std::string sgr_change(int from, int to) {
    std::string full = full_sgr(to);
    if (from < 0) return full;
    std::string delta = delta_sgr(from, to);
    return delta.size() <= full.size() ? delta : full;
}

std::string shorter(std::string a, std::string b) { return b.size() < a.size() ? b : a; }

// CSI n <final>, with n left out when it is 1.
std::string csi_count(int n, char final) {
    return "\x1b[" + (n == 1 ? std::string() : std::to_string(n)) + final;
}

std::string absolute_move(int row, int col) {
    std::string s = "\x1b[";
    if (row > 0) s += std::to_string(row + 1);
    if (col > 0) s += ';' + std::to_string(col + 1);
    return s + 'H';
}

std::string vertical_move(int from, int to) {
    if (to < from) return csi_count(from - to, 'A');
    if (to > from) return csi_count(to - from, 'B');
    return {};
}

std::string horizontal_move(int from, int to) {
    if (to == from) return {};
    // Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) when a
    // literal is put in front of a temporary string.
    std::string home = "\r";
    if (to != 0) home += csi_count(to, 'C');
    if (to > from) return shorter(csi_count(to - from, 'C'), home);
    return shorter(shorter(csi_count(from - to, 'D'), std::string(from - to, '\b')), home);
}

// The cheapest move sequence; from an unknown position only CUP is safe.
std::string cursor_move(int from_row, int from_col, int to_row, int to_col) {
    const std::string cup = absolute_move(to_row, to_col);
    if (from_row < 0 || from_col < 0) return cup;
    return shorter(cup, vertical_move(from_row, to_row) + horizontal_move(from_col, to_col));
}

// Cursor shape parameters (CSI Ps SP q), blinking as the PC's cursor does;
// hidden keeps the shape.
int shape_param(CursorStyle style) {
    switch (style) {
        case CursorStyle::underline: return 3;
        case CursorStyle::block: return 1;
        default: return 0;
    }
}

}  // namespace

Renderer::Renderer(bool utf8, bool bce) : bce_(bce) {
    for (int code = 0; code < 256; ++code) {
        const auto byte = static_cast<std::uint8_t>(code);
        std::string bytes(1, cp437_ascii(byte));
        if (utf8) {
            bytes.clear();
            append_utf8(bytes, cp437_to_unicode(byte));
        }
        Glyph& glyph = glyphs_[code];
        glyph.size = static_cast<std::uint8_t>(bytes.size());
        std::copy(bytes.begin(), bytes.end(), glyph.bytes.begin());
    }
}

void Renderer::set_terminal_size(int cols, int rows) {
    cols = std::max(cols, 0);
    rows = std::max(rows, 0);
    if (cols != term_cols_ || rows != term_rows_) valid_ = false;
    term_cols_ = cols;
    term_rows_ = rows;
}

void Renderer::invalidate() { valid_ = false; }

// The scroll margins go back first (around a saved cursor, since resetting
// them homes it): a frame cut short by a signal may have left them set.
std::string Renderer::restore_sequence() { return "\x1b" "7\x1b[r\x1b" "8\x1b[0m\x1b[0 q\x1b[?25h"; }

void Renderer::release(std::string& out) {
    out += restore_sequence();
    attr_ = -1;
    shape_ = 0;
    visible_ = 1;
}

void Renderer::render(const VideoMemory& video, const CursorState& cursor, std::string& out) {
    follow_cursor(video, cursor);
    fit_picture(video, out);
    if (cursor.style == CursorStyle::hidden && visible_ != 0) {
        out += "\x1b[?25l";
        visible_ = 0;
    }
    paint(video, out);
    place_cursor(video, cursor, out);
}

void Renderer::paint(const VideoMemory& video, std::string& out) {
    fit_picture(video, out);
    if (source_ == &video) follow_scrolls(video, out);
    for (int row = 0; row < rows_; ++row)
        if (source_ != &video || video.row_stamp(row + top_) > seen_stamp_) paint_row(video, row, out);
    source_ = &video;
    seen_stamp_ = video.stamp();
}

// A terminal smaller than the display shows the part that holds the
// cursor: the rows follow it as little as they must, so the rows above it
// (its prompt) stay in view; the columns start at the left edge whenever
// the cursor is within reach of it. A move of the part repaints it all.
void Renderer::follow_cursor(const VideoMemory& video, const CursorState& cursor) {
    const int cols = std::min(term_cols_ > 0 ? term_cols_ : video.width(), video.width());
    const int rows = std::min(term_rows_ > 0 ? term_rows_ : video.rows(), video.rows());
    const int row = std::clamp(cursor.row, 0, video.rows() - 1);
    const int col = std::clamp(cursor.col, 0, video.width() - 1);
    int top = std::clamp(top_, row - rows + 1, row);
    const int left = col < cols ? 0 : col - cols + 1;
    top = std::clamp(top, 0, video.rows() - rows);
    if (top == top_ && left == left_) return;
    top_ = top;
    left_ = left;
    valid_ = false;
}

// The picture covers only where terminal and display overlap: beyond the
// display the terminal keeps the blanks of the clear.
void Renderer::fit_picture(const VideoMemory& video, std::string& out) {
    const int cols = std::min(term_cols_ > 0 ? term_cols_ : video.width(), video.width());
    const int rows = std::min(term_rows_ > 0 ? term_rows_ : video.rows(), video.rows());
    top_ = std::clamp(top_, 0, video.rows() - rows);
    left_ = std::clamp(left_, 0, video.width() - cols);
    if (valid_ && cols == cols_ && rows == rows_) return;
    clear_terminal(cols, rows, out);
    wider_ = term_cols_ > video.width();
    source_ = nullptr;
}

// The clear leaves blanks in grey on black: erased so where the terminal
// erases in the current background colour, written over the display's
// part where it does not.
void Renderer::clear_terminal(int cols, int rows, std::string& out) {
    out += full_sgr(cleared.attr) + "\x1b[H\x1b[2J";
    cols_ = cols;
    rows_ = rows;
    shown_.assign(static_cast<std::size_t>(cols) * rows, cleared);
    attr_ = cleared.attr;
    cur_row_ = 0;
    cur_col_ = 0;
    shape_ = -1;
    visible_ = -1;
    valid_ = true;
    if (!bce_) write_blank_rows(0, rows - 1, out);
}

// Blanks in the current colours over whole rows of the picture, written.
void Renderer::write_blank_rows(int top, int bottom, std::string& out) {
    for (int row = top; row <= bottom; ++row)
        out += absolute_move(row, 0) + std::string(static_cast<std::size_t>(cols_), ' ');
    cur_row_ = cur_col_ = -1;
}

void Renderer::follow_scrolls(const VideoMemory& video, std::string& out) {
    const int count = video.scroll_count();
    for (int n = std::max(0, count - VideoMemory::kept_scrolls); n < count; ++n)
        if (video.scroll(n).stamp > seen_stamp_) scroll_terminal(video.scroll(n), out);
}

// Scrolls the rows on the terminal as video memory scrolled them, within a
// scroll region unless they are the whole terminal, and shifts the picture
// to match. The rows that come in are blanks in the current colours, which
// beyond the display must be those of the clear.
void Renderer::scroll_terminal(const RowScroll& scroll, std::string& out) {
    const int top = std::max(scroll.top - top_, 0), bottom = std::min(scroll.bottom - top_, rows_ - 1);
    const int lines = scroll.lines;
    if (top + lines > bottom || scroll.top + lines > scroll.bottom) return;
    // Only the background shows on the blanks: change nothing else.
    const int fill = attr_ < 0 ? scroll.fill_attr : (attr_ & ~0x70) | (scroll.fill_attr & 0x70);
    if (wider_ && background(fill) != background(cleared.attr)) return;
    if (fill != attr_) set_attr(fill, out);
    const bool whole = top == 0 && bottom == (term_rows_ > 0 ? term_rows_ : rows_) - 1;
    if (!whole) out += "\x1b[" + (top == 0 ? std::string() : std::to_string(top + 1)) + ';' +
                       std::to_string(bottom + 1) + 'r';
    out += absolute_move(bottom, 0) + std::string(static_cast<std::size_t>(lines), '\n');
    cur_row_ = bottom;
    cur_col_ = 0;
    // Leaving the region homes the cursor on some terminals, not on others.
    if (!whole) {
        out += "\x1b[r";
        cur_row_ = cur_col_ = -1;
    }
    const auto row_start = [&](int row) { return shown_.begin() + static_cast<std::ptrdiff_t>(row) * cols_; };
    std::copy(row_start(top + lines), row_start(bottom + 1), row_start(top));
    std::fill(row_start(bottom + 1 - lines), row_start(bottom + 1), Cell{' ', static_cast<std::uint8_t>(attr_)});
    if (!bce_) write_blank_rows(bottom + 1 - lines, bottom, out);
}

void Renderer::paint_row(const VideoMemory& video, int row, std::string& out) {
    const Cell* want = target_row(video, row);
    if (std::equal(want, want + cols_, &shown(row, 0))) return;
    const int tail = blank_tail(video, row);
    for (int col = 0; col < cols_; ++col) {
        const Cell cell = target(video, row, col);
        if (looks_same(shown(row, col), cell)) continue;
        if (col >= tail && erase_tail(video, row, col, out)) return;
        move_to(video, row, col, out);
        if (!fits(cell, attr_)) set_attr(is_blank(cell.ch) ? attr_for_blank(video, row, col, cell) : cell.attr, out);
        write_cell(row, col, cell, out);
    }
}

// Where the blanks on one background that end the row begin; cols_ when
// the row ends in text.
int Renderer::blank_tail(const VideoMemory& video, int row) const {
    const Cell last = target(video, row, cols_ - 1);
    int col = cols_;
    while (col > 0) {
        const Cell cell = target(video, row, col - 1);
        if (!is_blank(cell.ch) || background(cell.attr) != background(last.attr)) break;
        --col;
    }
    return col;
}

// The rest of the row is to hold only blanks on one background: erase to
// the end of the line when that is shorter than writing the blanks and the
// erase takes the background colour. Beyond the display the erase must
// leave the blanks of the clear.
bool Renderer::erase_tail(const VideoMemory& video, int row, int col, std::string& out) {
    const Cell blank = target(video, row, col);
    int differing = 0;
    for (int c = col; c < cols_; ++c) differing += looks_same(shown(row, c), target(video, row, c)) ? 0 : 1;
    constexpr int erase_bytes = 3;
    if (!bce_ || differing <= erase_bytes) return false;
    if (wider_ && background(blank.attr) != background(cleared.attr)) return false;
    move_to(video, row, col, out);
    if (!fits(blank, attr_)) set_attr(blank.attr, out);
    out += "\x1b[K";
    std::fill(&shown(row, col), &shown(row, 0) + cols_, Cell{' ', static_cast<std::uint8_t>(attr_)});
    return true;
}

// Any colours with the blank's background will do; take those of the next
// text to be written on the row when it shares the background, so that
// text needs no change of its own.
int Renderer::attr_for_blank(const VideoMemory& video, int row, int col, Cell blank) {
    for (int c = col + 1; c < cols_; ++c) {
        const Cell next = target(video, row, c);
        if (is_blank(next.ch) || looks_same(shown(row, c), next)) continue;
        return background(next.attr) == background(blank.attr) ? next.attr : blank.attr;
    }
    return blank.attr;
}

// Moves by escape sequence, or by writing the cells in between again when
// that is shorter.
void Renderer::move_to(const VideoMemory& video, int row, int col, std::string& out) {
    if (cur_row_ == row && cur_col_ == col) return;
    const std::string move = cursor_move(cur_row_, cur_col_, row, col);
    if (rewrite_cost(video, row, col, static_cast<int>(move.size())) < 0) {
        out += move;
        cur_row_ = row;
        cur_col_ = col;
        return;
    }
    for (int c = cur_col_; c < col; ++c) write_cell(row, c, target(video, row, c), out);
}

// Bytes needed to reach (row, col) by rewriting the cells on the way, or -1
// when that is impossible with the current colours or costs `limit` or more.
int Renderer::rewrite_cost(const VideoMemory& video, int row, int col, int limit) const {
    if (cur_row_ != row || cur_col_ < 0 || cur_col_ > col) return -1;
    int cost = 0;
    for (int c = cur_col_; c < col; ++c) {
        const Cell cell = target(video, row, c);
        if (!fits(cell, attr_)) return -1;
        cost += glyphs_[cell.ch].size;
        if (cost >= limit) return -1;
    }
    return cost;
}

void Renderer::set_attr(int attr, std::string& out) {
    out += sgr_change(attr_, attr);
    attr_ = attr;
}

// After the last column the terminal's cursor waits for a deferred wrap,
// which terminals handle differently: take its position as unknown.
void Renderer::write_cell(int row, int col, Cell cell, std::string& out) {
    const Glyph& glyph = glyphs_[cell.ch];
    out.append(glyph.bytes.data(), glyph.size);
    shown(row, col) = Cell{cell.ch, static_cast<std::uint8_t>(attr_)};
    cur_row_ = row;
    cur_col_ = col + 1;
    if (cur_col_ >= cols_) cur_row_ = cur_col_ = -1;
}

// A hidden cursor is not moved: the next render that shows it places it.
void Renderer::place_cursor(const VideoMemory& video, const CursorState& cursor, std::string& out) {
    if (cursor.style == CursorStyle::hidden) return;
    const int last_row = std::max(std::min(rows_, video.rows()), 1) - 1;
    const int last_col = std::max(std::min(cols_, video.width()), 1) - 1;
    move_to(video, std::clamp(cursor.row - top_, 0, last_row), std::clamp(cursor.col - left_, 0, last_col), out);
    const int shape = shape_param(cursor.style);
    if (shape != shape_) {
        out += "\x1b[" + std::to_string(shape) + " q";
        shape_ = shape;
    }
    if (visible_ != 1) {
        out += "\x1b[?25h";
        visible_ = 1;
    }
}

}  // namespace quentora
