#include "platform/terminal/renderer.h"

#include <algorithm>
#include <charconv>
#include <cstring>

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

int digits(int n) {
    int count = 1;
    for (; n >= 10; n /= 10) ++count;
    return count;
}

void append_number(std::string& out, int n) {
    std::array<char, 12> text{};
    const auto end = std::to_chars(text.data(), text.data() + text.size(), n).ptr;
    out.append(text.data(), end);
}

// CSI n <final>, with n left out when it is 1.
int csi_count_size(int n) { return 3 + (n == 1 ? 0 : digits(n)); }
void append_csi_count(std::string& out, int n, char final) {
    out += "\x1b[";
    if (n != 1) append_number(out, n);
    out += final;
}

// A move is measured before it is made, so only the one sent is built.
// Of two ways of equal length the first named is taken.
struct Move {
    enum class Way { none, absolute, relative, from_start } way = Way::none;
    int size = 0;
};

int absolute_size(int row, int col) {
    return 3 + (row > 0 ? digits(row + 1) : 0) + (col > 0 ? 1 + digits(col + 1) : 0);
}
void append_absolute(std::string& out, int row, int col) {
    out += "\x1b[";
    if (row > 0) append_number(out, row + 1);
    if (col > 0) {
        out += ';';
        append_number(out, col + 1);
    }
    out += 'H';
}

int vertical_size(int from, int to) { return from == to ? 0 : csi_count_size(from > to ? from - to : to - from); }
void append_vertical(std::string& out, int from, int to) {
    if (to < from) append_csi_count(out, from - to, 'A');
    if (to > from) append_csi_count(out, to - from, 'B');
}

// Along a row: CUF or CUB, backspaces, or a carriage return and CUF.
enum class Horizontal { none, forward, back, backspaces, home };
Horizontal horizontal_way(int from, int to, int& size) {
    if (to == from) {
        size = 0;
        return Horizontal::none;
    }
    const int home = 1 + (to != 0 ? csi_count_size(to) : 0);
    Horizontal way;
    if (to > from) {
        way = Horizontal::forward;
        size = csi_count_size(to - from);
    } else {
        way = Horizontal::back;
        size = csi_count_size(from - to);
        if (from - to < size) {
            way = Horizontal::backspaces;
            size = from - to;
        }
    }
    if (home < size) {
        way = Horizontal::home;
        size = home;
    }
    return way;
}
void append_horizontal(std::string& out, int from, int to) {
    int size = 0;
    switch (horizontal_way(from, to, size)) {
        case Horizontal::none: break;
        case Horizontal::forward: append_csi_count(out, to - from, 'C'); break;
        case Horizontal::back: append_csi_count(out, from - to, 'D'); break;
        case Horizontal::backspaces: out.append(static_cast<std::size_t>(from - to), '\b'); break;
        case Horizontal::home:
            out += '\r';
            if (to != 0) append_csi_count(out, to, 'C');
            break;
    }
}

// The cheapest move sequence; from an unknown position only CUP is safe.
// With its wrap pending the cursor still stands on the row it wrote the
// last column of (`wrap_row`), and a carriage return takes it to its start.
Move cursor_move(int from_row, int from_col, int wrap_row, int to_row, int to_col) {
    Move move{Move::Way::absolute, absolute_size(to_row, to_col)};
    int size = 0;
    if (from_row >= 0 && from_col >= 0) {
        horizontal_way(from_col, to_col, size);
        size += vertical_size(from_row, to_row);
        if (size < move.size) move = {Move::Way::relative, size};
    } else if (wrap_row >= 0) {
        size = 1 + vertical_size(wrap_row, to_row) + (to_col != 0 ? csi_count_size(to_col) : 0);
        if (size < move.size) move = {Move::Way::from_start, size};
    }
    return move;
}
void append_move(std::string& out, const Move& move, int from_row, int from_col, int wrap_row, int to_row,
                 int to_col) {
    switch (move.way) {
        case Move::Way::none: break;
        case Move::Way::absolute: append_absolute(out, to_row, to_col); break;
        case Move::Way::relative:
            append_vertical(out, from_row, to_row);
            append_horizontal(out, from_col, to_col);
            break;
        case Move::Way::from_start:
            out += '\r';
            append_vertical(out, wrap_row, to_row);
            if (to_col != 0) append_csi_count(out, to_col, 'C');
            break;
    }
}

// The first column from `col` on where the two rows differ; `end` when
// none does. Four cells are compared at a time.
int next_difference(const Cell* a, const Cell* b, int col, int end) {
    static_assert(sizeof(Cell) == 2);
    for (; col + 4 <= end; col += 4) {
        std::uint64_t x, y;
        std::memcpy(&x, a + col, sizeof x);
        std::memcpy(&y, b + col, sizeof y);
        if (x != y) break;
    }
    while (col < end && a[col] == b[col]) ++col;
    return col;
}

constexpr GlyphTable glyph_table(bool utf8) {
    GlyphTable table{};
    for (int code = 0; code < 256; ++code) {
        const auto byte = static_cast<std::uint8_t>(code);
        Glyph& glyph = table[code];
        if (utf8) {
            const Utf8 u = utf8_of(cp437_to_unicode(byte));
            glyph.bytes = u.bytes;
            glyph.size = u.size;
        } else {
            glyph.bytes[0] = cp437_ascii(byte);
            glyph.size = 1;
        }
    }
    return table;
}
constexpr GlyphTable utf8_glyphs = glyph_table(true);
constexpr GlyphTable ascii_glyphs = glyph_table(false);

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

Renderer::Renderer(bool utf8, bool bce) : glyphs_(utf8 ? &utf8_glyphs : &ascii_glyphs), bce_(bce) {}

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
    region_set_ = false;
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
    const bool follows = source_ == &video;
    if (follows) follow_scrolls(video, out);
    // Spans are the display's rows and columns; the picture starts at (top_, left_).
    const VideoMemory::Span rows = follows ? video.changed_rows(seen_stamp_) : VideoMemory::Span{top_, top_ + rows_};
    for (int row = std::max(rows.first - top_, 0); row < std::min(rows.end - top_, rows_); ++row) {
        if (follows && video.row_stamp(row + top_) <= seen_stamp_) continue;
        const VideoMemory::Span span =
            follows ? video.changed_span(row + top_, seen_stamp_) : VideoMemory::Span{left_, left_ + cols_};
        paint_row(target_row(video, row), row, std::max(span.first - left_, 0), std::min(span.end - left_, cols_), out);
    }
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
// part where it does not. A scroll region the program set goes first: the
// picture starts afresh.
void Renderer::clear_terminal(int cols, int rows, std::string& out) {
    if (region_set_) out += "\x1b[r";
    region_set_ = false;
    out += full_sgr(cleared.attr) + "\x1b[H\x1b[2J";
    cols_ = cols;
    rows_ = rows;
    shown_.assign(static_cast<std::size_t>(cols) * rows, cleared);
    attr_ = cleared.attr;
    cur_row_ = 0;
    cur_col_ = 0;
    wrap_row_ = -1;
    shape_ = -1;
    visible_ = -1;
    valid_ = true;
    if (!bce_) write_blank_rows(0, rows - 1, out);
}

// Blanks in the current colours over whole rows of the picture, written.
void Renderer::write_blank_rows(int top, int bottom, std::string& out) {
    for (int row = top; row <= bottom; ++row) {
        append_absolute(out, row, 0);
        out.append(static_cast<std::size_t>(cols_), ' ');
    }
    forget_cursor();
}

void Renderer::follow_scrolls(const VideoMemory& video, std::string& out) {
    const int count = video.scroll_count();
    int first = std::max(0, count - VideoMemory::kept_scrolls);
    while (first < count && video.scroll(first).stamp <= seen_stamp_) ++first;
    for (int n = first; n < count; ++n) scroll_terminal(video, video.scroll(n), count - first == 1, out);
}

// Scrolls the rows on the terminal as video memory scrolled them, within a
// scroll region unless they are the whole terminal, and shifts the picture
// to match. The rows that come in are blanks in the current colours, which
// beyond the display must be those of the clear. With `paint_first` (the
// only scroll since the last frame) the bottom row first gets what it held
// when the scroll came, typically the character typed into its last column,
// so that the line feed of the scroll also takes the cursor on.
void Renderer::scroll_terminal(const VideoMemory& video, const RowScroll& scroll, bool paint_first,
                               std::string& out) {
    const int top = std::max(scroll.top - top_, 0), bottom = std::min(scroll.bottom - top_, rows_ - 1);
    const int lines = scroll.lines;
    if (top + lines > bottom || scroll.top + lines > scroll.bottom) return;
    // Only the background shows on the blanks: change nothing else.
    const int fill = attr_ < 0 ? scroll.fill_attr : (attr_ & ~0x70) | (scroll.fill_attr & 0x70);
    if (wider_ && background(fill) != background(cleared.attr)) return;
    if (paint_first && bottom == scroll.bottom - top_) paint_row(target_row(video, bottom - lines), bottom, 0, cols_, out);
    if (fill != attr_) set_attr(fill, out);
    const bool whole = top == 0 && bottom == (term_rows_ > 0 ? term_rows_ : rows_) - 1;
    const bool region_right = whole ? !region_set_ : region_set_ && region_top_ == top && region_bottom_ == bottom;
    if (!region_right) {
        // Setting the margins homes the cursor on some terminals, not on others.
        if (whole) out += "\x1b[r";
        else out += "\x1b[" + (top == 0 ? std::string() : std::to_string(top + 1)) + ';' + std::to_string(bottom + 1) + 'r';
        region_set_ = !whole;
        region_top_ = top;
        region_bottom_ = bottom;
        forget_cursor();
    }
    append_move(out, cursor_move(cur_row_, cur_col_, wrap_row_, bottom, 0), cur_row_, cur_col_, wrap_row_, bottom, 0);
    out += std::string(static_cast<std::size_t>(lines), '\n');
    cur_row_ = bottom;
    cur_col_ = 0;
    wrap_row_ = -1;
    const auto row_start = [&](int row) { return shown_.begin() + static_cast<std::ptrdiff_t>(row) * cols_; };
    std::copy(row_start(top + lines), row_start(bottom + 1), row_start(top));
    std::fill(row_start(bottom + 1 - lines), row_start(bottom + 1), Cell{' ', static_cast<std::uint8_t>(attr_)});
    if (!bce_) write_blank_rows(bottom + 1 - lines, bottom, out);
}

// Cells that merely look the same are taken into the picture as they are
// meant, so the next frame finds them equal and passes them by.
void Renderer::paint_row(const Cell* want, int row, int first, int end, std::string& out) {
    Cell* have = &shown(row, 0);
    int tail = -1;  // where the blanks that end the row begin, once needed
    for (int col = first; (col = next_difference(have, want, col, end)) < end; ++col) {
        const Cell cell = want[col];
        if (looks_same(have[col], cell)) {
            have[col] = cell;
            continue;
        }
        if (is_blank(cell.ch)) {
            if (tail < 0) tail = blank_tail(want);
            if (col >= tail && erase_tail(want, row, col, out)) return;
        }
        if (cur_row_ != row || cur_col_ != col) move_to(want, row, col, out);
        if (!fits(cell, attr_)) set_attr(is_blank(cell.ch) ? attr_for_blank(want, row, col, cell) : cell.attr, out);
        write_cell(row, col, cell, out);
    }
}

// Where the blanks on one background that end the row begin; cols_ when
// the row ends in text.
int Renderer::blank_tail(const Cell* want) const {
    const Cell last = want[cols_ - 1];
    int col = cols_;
    while (col > 0) {
        const Cell cell = want[col - 1];
        if (!is_blank(cell.ch) || background(cell.attr) != background(last.attr)) break;
        --col;
    }
    return col;
}

// The rest of the row is to hold only blanks on one background: erase to
// the end of the line when that is shorter than writing the blanks and the
// erase takes the background colour. Beyond the display the erase must
// leave the blanks of the clear.
bool Renderer::erase_tail(const Cell* want, int row, int col, std::string& out) {
    const Cell blank = want[col];
    int differing = 0;
    for (int c = col; c < cols_; ++c) differing += looks_same(shown(row, c), want[c]) ? 0 : 1;
    constexpr int erase_bytes = 3;
    if (!bce_ || differing <= erase_bytes) return false;
    if (wider_ && background(blank.attr) != background(cleared.attr)) return false;
    move_to(want, row, col, out);
    if (!fits(blank, attr_)) set_attr(blank.attr, out);
    out += "\x1b[K";
    std::fill(&shown(row, col), &shown(row, 0) + cols_, Cell{' ', static_cast<std::uint8_t>(attr_)});
    return true;
}

// Any colours with the blank's background will do; take those of the next
// text to be written on the row when it shares the background, so that
// text needs no change of its own.
int Renderer::attr_for_blank(const Cell* want, int row, int col, Cell blank) {
    for (int c = col + 1; c < cols_; ++c) {
        const Cell next = want[c];
        if (is_blank(next.ch) || looks_same(shown(row, c), next)) continue;
        return background(next.attr) == background(blank.attr) ? next.attr : blank.attr;
    }
    return blank.attr;
}

// Moves by escape sequence, or by writing the cells in between again when
// that is shorter.
void Renderer::move_to(const Cell* want, int row, int col, std::string& out) {
    if (cur_row_ == row && cur_col_ == col) return;
    const Move move = cursor_move(cur_row_, cur_col_, wrap_row_, row, col);
    if (rewrite_cost(want, row, col, move.size) < 0) {
        append_move(out, move, cur_row_, cur_col_, wrap_row_, row, col);
        cur_row_ = row;
        cur_col_ = col;
        wrap_row_ = -1;
        return;
    }
    for (int c = cur_col_; c < col; ++c) write_cell(row, c, want[c], out);
}

// Bytes needed to reach (row, col) by rewriting the cells on the way, or -1
// when that is impossible with the current colours or costs `limit` or more.
int Renderer::rewrite_cost(const Cell* want, int row, int col, int limit) const {
    if (cur_row_ != row || cur_col_ < 0 || cur_col_ > col) return -1;
    int cost = 0;
    for (int c = cur_col_; c < col; ++c) {
        const Cell cell = want[c];
        if (!fits(cell, attr_)) return -1;
        cost += (*glyphs_)[cell.ch].size;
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
    const Glyph& glyph = (*glyphs_)[cell.ch];
    if (glyph.size == 1) out.push_back(glyph.bytes[0]);  // most cells: the cheap way
    else out.append(glyph.bytes.data(), glyph.size);
    shown(row, col) = Cell{cell.ch, static_cast<std::uint8_t>(attr_)};
    cur_row_ = row;
    cur_col_ = col + 1;
    wrap_row_ = -1;
    if (cur_col_ >= cols_) {
        forget_cursor();
        if (!wider_) wrap_row_ = row;
    }
}

void Renderer::forget_cursor() {
    cur_row_ = cur_col_ = -1;
    wrap_row_ = -1;
}

// A hidden cursor is not moved: the next render that shows it places it.
void Renderer::place_cursor(const VideoMemory& video, const CursorState& cursor, std::string& out) {
    if (cursor.style == CursorStyle::hidden) return;
    const int last_row = std::max(std::min(rows_, video.rows()), 1) - 1;
    const int last_col = std::max(std::min(cols_, video.width()), 1) - 1;
    const int row = std::clamp(cursor.row - top_, 0, last_row);
    move_to(target_row(video, row), row, std::clamp(cursor.col - left_, 0, last_col), out);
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
