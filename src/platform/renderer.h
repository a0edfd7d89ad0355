// Brings a terminal from what it shows to what video memory holds, sending
// only the cells that differ, with the fewest cursor moves and SGR changes.
// Pure: it appends bytes to a string, the caller writes them in one go.
#pragma once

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

class Renderer {
public:
    // `utf8`: glyphs go out as UTF-8; otherwise as ASCII stand-ins.
    explicit Renderer(bool utf8);

    // The terminal's real size; cells beyond it are not sent.
    void set_terminal_size(int cols, int rows);
    // Forget what the terminal shows: the next render repaints everything.
    void invalidate();
    // Appends what brings the terminal to `video` with the cursor as given.
    void render(const VideoMemory& video, const CursorState& cursor, std::string& out);
    // Appends what gives the terminal back: default colours, cursor shown
    // in its default style. What is on the display stays.
    void release(std::string& out);

private:
    bool utf8_;
    int term_cols_ = 80;
    int term_rows_ = 25;
    bool valid_ = false;        // shown_ reflects the terminal
    std::vector<Cell> shown_;   // what the terminal shows, in display geometry
    int shown_width_ = 0;
    int shown_rows_ = 0;
    int attr_ = -1;             // SGR state of the terminal, -1 unknown
    int cur_row_ = -1;          // terminal cursor, -1 unknown
    int cur_col_ = -1;
    CursorStyle style_ = CursorStyle::terminal_default;
    bool style_known_ = false;
};

}  // namespace quentora
