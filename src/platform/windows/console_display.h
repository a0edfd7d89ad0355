// The display: text video memory and the BIOS cursor, drawn into the
// console window with the console's own cells. The display is adopted by
// the window's size and drawn from its top-left corner; the user's console
// is never resized. Each frame writes only the rows that changed, the run
// of changed columns of a block of consecutive changed rows in one call.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/display_geometry.h"
#include "platform/platform.h"
#include "platform/video_memory.h"
#include "platform/windows/system_api.h"

namespace quentora {

class ConsoleDisplay {
public:
    explicit ConsoleDisplay(ConsoleApi& api);

    VideoState state() const;
    VideoMemory& memory() { return memory_; }
    void set_mode(std::uint8_t mode, std::uint8_t rows);
    void set_cursor_position(std::uint8_t row, std::uint8_t col);
    void set_cursor_shape(CursorShape shape) { shape_ = shape; }
    // DOS console output at the BIOS cursor; the bell sounds after the
    // frame that shows what was written before it.
    void console_write(std::uint8_t byte);

    // The window changed size: the display keeps its own and is drawn anew.
    void resized();
    void render();
    // The last frame, the user's caret and colours back. The entry screen
    // stays in the window.
    void give_back();

private:
    void paint_rows(int from, int to, int left, int right);
    void place_caret();

    ConsoleApi& api_;
    bool present_;
    ScreenInfo info_{};  // at start-up, and after each resize
    CursorInfo user_caret_{};
    DisplayGeometry geometry_;
    VideoMemory memory_;
    std::vector<Cell> shown_;  // what the window shows, in the display's geometry
    bool valid_ = false;       // shown_ is what the window shows
    bool cleared_ = false;     // the window was cleared once before the first frame
    TeletypeCursor cursor_{};
    CursorShape shape_;
    std::optional<CursorInfo> caret_;             // as last set
    std::optional<std::pair<int, int>> caret_at_;  // (col, row) as last set
};

}  // namespace quentora
