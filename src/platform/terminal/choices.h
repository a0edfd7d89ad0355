// The terminal platform's decisions that need no terminal: which PC text
// display a terminal's size stands for, and how a BIOS cursor shape looks
// on a terminal.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "platform/terminal/renderer.h"

namespace quentora {

struct TerminalSize {
    int cols = 80;
    int rows = 25;
    bool operator==(const TerminalSize&) const = default;
};

// A fresh pseudo-terminal may report 0 for a side it does not know; such a
// side counts as 80 columns or 25 rows.
TerminalSize known_terminal_size(int cols, int rows);

struct DisplayGeometry {
    int width = 80;
    int rows = 25;
    std::uint8_t mode = 3;  // colour text mode: 1 for 40 columns, 3 for 80
    bool operator==(const DisplayGeometry&) const = default;
};

// The largest standard colour text display the terminal holds; a terminal
// smaller than 40 x 25 still gets 40 x 25 and shows what fits.
DisplayGeometry adopted_geometry(TerminalSize size);

// The cursor shape the display reports at start-up; showing it again means
// the user's own cursor.
inline constexpr CursorShape startup_cursor_shape{6, 7};

CursorStyle cursor_style_for(CursorShape shape);

}  // namespace quentora
