// The display: text video memory and the BIOS cursor, drawn into the
// console window with the console's own cells. The display is adopted by
// the window's size and drawn from its top-left corner; the user's console
// is never resized. Each frame writes only the rows that changed, the run
// of changed columns of a block of consecutive changed rows in one call.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/bios_display.h"
#include "platform/platform.h"
#include "platform/video_memory.h"
#include "platform/windows/system_api.h"

namespace quentora {

class ConsoleDisplay final : public BiosDisplay {
public:
    explicit ConsoleDisplay(ConsoleApi& api);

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
    // The console's screen buffer as found; a console that does not answer
    // has none.
    struct Found {
        bool present = false;
        ScreenInfo info{};
    };
    static Found find_screen(ConsoleApi& api);
    ConsoleDisplay(ConsoleApi& api, Found found);
    void mode_set() override { valid_ = false; }
    void paint_rows(int from, int to, int left, int right);
    void place_caret();

    ConsoleApi& api_;
    bool present_;
    ScreenInfo info_{};  // at start-up, and after each resize
    CursorInfo user_caret_{};
    std::vector<Cell> shown_;  // what the window shows, in the display's geometry
    bool valid_ = false;       // shown_ is what the window shows
    bool cleared_ = false;     // the window was cleared once before the first frame
    std::optional<CursorInfo> caret_;             // as last set
    std::optional<std::pair<int, int>> caret_at_;  // (col, row) as last set
};

}  // namespace quentora
