// Which PC text display a host's text window stands for. Both backends
// adopt the display by the size of the window the user sits at: a terminal,
// or a console window.
#pragma once

#include <cstdint>

namespace quentora {

struct TerminalSize {
    int cols = 80;
    int rows = 25;
    bool operator==(const TerminalSize&) const = default;
};

// A fresh window may report 0 for a side it does not know; such a side
// counts as 80 columns or 25 rows.
TerminalSize known_terminal_size(int cols, int rows);

struct DisplayGeometry {
    int width = 80;
    int rows = 25;
    std::uint8_t mode = 3;  // colour text mode: 1 for 40 columns, 3 for 80
    bool operator==(const DisplayGeometry&) const = default;
};

// The largest standard colour text display the window holds; a window
// smaller than 40 x 25 still gets 40 x 25 and shows what fits.
DisplayGeometry adopted_geometry(TerminalSize size);

// The display a mode set makes: 40 columns in modes 0 and 1, 80 in the
// others, with `rows` rows.
DisplayGeometry mode_geometry(std::uint8_t mode, int rows);

}  // namespace quentora
