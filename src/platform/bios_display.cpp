#include "platform/bios_display.h"

#include <algorithm>

namespace quentora {

BiosDisplay::BiosDisplay(DisplayGeometry geometry)
    : geometry_(geometry), memory_(geometry.width, geometry.rows) {}

// A colour VGA showing page 0, as VideoState has it by default.
VideoState BiosDisplay::state() const {
    VideoState state;
    state.mode = geometry_.mode;
    state.width = static_cast<std::uint8_t>(memory_.width());
    state.last_row = static_cast<std::uint8_t>(memory_.rows() - 1);
    state.cursor_row = static_cast<std::uint8_t>(cursor_.row);
    state.cursor_col = static_cast<std::uint8_t>(cursor_.col);
    state.cursor_shape = shape_;
    return state;
}

void BiosDisplay::set_mode(std::uint8_t mode, std::uint8_t rows) {
    geometry_ = mode_geometry(mode, rows);
    memory_.resize(geometry_.width, geometry_.rows);
    cursor_ = {};
    mode_set();
}

// The BIOS keeps any position; the display only ever has a cursor on it.
void BiosDisplay::set_cursor_position(std::uint8_t row, std::uint8_t col) {
    cursor_.row = std::min<int>(row, memory_.rows() - 1);
    cursor_.col = std::min<int>(col, memory_.width() - 1);
}

}  // namespace quentora
