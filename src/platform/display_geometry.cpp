#include "platform/display_geometry.h"

#include <array>

namespace quentora {

TerminalSize known_terminal_size(int cols, int rows) {
    return {cols > 0 ? cols : 80, rows > 0 ? rows : 25};
}

namespace {

// Row counts of the standard text displays, largest first; the last one is
// taken when none fits.
constexpr std::array display_rows{50, 43, 25};

}  // namespace

DisplayGeometry adopted_geometry(TerminalSize size) {
    DisplayGeometry geometry;
    geometry.width = size.cols >= 80 ? 80 : 40;
    geometry.mode = geometry.width == 80 ? 3 : 1;
    geometry.rows = display_rows.back();
    for (int rows : display_rows) {
        if (size.rows >= rows) {
            geometry.rows = rows;
            break;
        }
    }
    return geometry;
}

DisplayGeometry mode_geometry(std::uint8_t mode, int rows) {
    return {mode <= 1 ? 40 : 80, rows, mode};
}

}  // namespace quentora
