// Brings a terminal from what it shows to what video memory holds, sending
// only the cells that differ, with the fewest cursor moves and SGR changes.
// It looks only at the span of each row video memory changed since the last
// frame, lets the terminal scroll where video memory scrolled whole rows
// (keeping the scroll region set until the terminal is given back), and
// keeps its picture no larger than the display, whatever size the terminal
// reports.
// Pure: it appends bytes to a string, the caller writes them in one go.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/video_memory.h"

namespace quentora {

enum class CursorStyle { hidden, underline, block, terminal_default };

struct CursorState {
    int row = 0;  // 0-based display position
    int col = 0;
    CursorStyle style = CursorStyle::hidden;
    bool operator==(const CursorState&) const = default;
};

// A glyph's bytes, at most four (UTF-8).
struct Glyph {
    std::array<char, 4> bytes{};
    std::uint8_t size = 0;
};
using GlyphTable = std::array<Glyph, 256>;

class Renderer {
public:
    // `utf8`: glyphs go out as UTF-8; otherwise as ASCII stand-ins.
    // `bce`: the terminal erases and scrolls in the current background
    // colour; otherwise those blanks take its own, and blanks are written.
    explicit Renderer(bool utf8, bool bce = true);

    // The terminal's real size; cells beyond it are not sent. A size of 0
    // (not known) makes the terminal as large as the display. A change of
    // size forgets what the terminal shows.
    void set_terminal_size(int cols, int rows);
    // Forget what the terminal shows: the next render repaints everything.
    void invalidate();
    // Appends what brings the terminal to `video` with the cursor as given.
    void render(const VideoMemory& video, const CursorState& cursor, std::string& out);
    // Only the cells: the cursor is left as it is, shown or hidden.
    void paint(const VideoMemory& video, std::string& out);
    // The display cell at the terminal's top left: not the display's own
    // when the terminal is smaller and the cursor stands beyond it.
    struct Origin {
        int row = 0;
        int col = 0;
    };
    Origin origin() const { return {top_, left_}; }
    // Appends what gives the terminal back: default colours, cursor shown
    // in its default style. What is on the display stays.
    void release(std::string& out);
    // The bytes `release` sends; the same whatever the renderer's state, so
    // an emergency restore can prepare them in advance.
    static std::string restore_sequence();

private:
    // `want` is always the row of cells the terminal's row `row` is to show.
    const Cell* target_row(const VideoMemory& video, int row) const { return video.row_cells(row + top_) + left_; }
    void follow_cursor(const VideoMemory& video, const CursorState& cursor);
    Cell& shown(int row, int col) { return shown_[row * cols_ + col]; }
    void fit_picture(const VideoMemory& video, std::string& out);
    void clear_terminal(int cols, int rows, std::string& out);
    void follow_scrolls(const VideoMemory& video, std::string& out);
    void scroll_terminal(const VideoMemory& video, const RowScroll& scroll, bool paint_first,
                         std::string& out);
    void paint_row(const Cell* want, int row, int first, int end, std::string& out);
    int blank_tail(const Cell* want) const;
    bool erase_tail(const Cell* want, int row, int col, std::string& out);
    int attr_for_blank(const Cell* want, int row, int col, Cell blank);
    void move_to(const Cell* want, int row, int col, std::string& out);
    int rewrite_cost(const Cell* want, int row, int col, int limit) const;
    void set_attr(int attr, std::string& out);
    void write_cell(int row, int col, Cell cell, std::string& out);
    void forget_cursor();
    void place_cursor(const VideoMemory& video, const CursorState& cursor, std::string& out);
    void write_blank_rows(int top, int bottom, std::string& out);

    const GlyphTable* glyphs_;  // what each byte is sent as
    bool bce_;
    int term_cols_ = 0;  // 0: not known, take the display's
    int term_rows_ = 0;
    bool valid_ = false;       // shown_ reflects the terminal
    std::vector<Cell> shown_;  // what the terminal shows where it overlaps the display
    int cols_ = 0;             // geometry of shown_
    int rows_ = 0;
    int top_ = 0;              // display row and column at the picture's top left
    int left_ = 0;
    bool wider_ = false;       // the terminal has columns beyond the display
    const VideoMemory* source_ = nullptr;  // the video memory of the last frame
    std::uint64_t seen_stamp_ = 0;         // its change stamp then
    int attr_ = -1;     // PC attribute the terminal's SGR state stands for, -1 unknown
    int cur_row_ = -1;  // terminal cursor, -1 unknown (also after a pending wrap)
    int cur_col_ = -1;
    int wrap_row_ = -1; // the row whose last column was just written, the wrap pending
    bool region_set_ = false;  // scroll margins other than the whole terminal
    int region_top_ = 0;
    int region_bottom_ = 0;
    int shape_ = -1;    // last cursor shape parameter sent, -1 unknown
    int visible_ = -1;  // cursor shown: 1, hidden: 0, unknown: -1
};

}  // namespace quentora
