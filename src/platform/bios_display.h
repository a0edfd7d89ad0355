// What every display keeps, whatever shows it: the text mode and its video
// memory, the BIOS cursor and the cursor's shape, as the video BIOS reports
// and sets them. Each backend's display is one of these and shows it.
#pragma once

#include <cstdint>

#include "platform/display_geometry.h"
#include "platform/platform.h"
#include "platform/video_memory.h"

namespace quentora {

// The cursor shape the display reports at start-up; showing it again means
// the user's own cursor.
inline constexpr CursorShape startup_cursor_shape{6, 7};

class BiosDisplay {
public:
    BiosDisplay(const BiosDisplay&) = delete;
    BiosDisplay& operator=(const BiosDisplay&) = delete;

    VideoState state() const;
    VideoMemory& memory() { return memory_; }
    // A text mode with `rows` rows: the display blank, the cursor at the top left.
    void set_mode(std::uint8_t mode, std::uint8_t rows);
    void set_cursor_position(std::uint8_t row, std::uint8_t col);
    void set_cursor_shape(CursorShape shape) { shape_ = shape; }

protected:
    explicit BiosDisplay(DisplayGeometry geometry);
    ~BiosDisplay() = default;
    // After a mode set: whatever shows the display starts afresh.
    virtual void mode_set() {}

    DisplayGeometry geometry_;
    VideoMemory memory_;
    TeletypeCursor cursor_{};
    CursorShape shape_ = startup_cursor_shape;
};

}  // namespace quentora
