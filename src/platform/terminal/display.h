// The display: text video memory and the BIOS cursor, shown on a terminal:
// the terminal of standard output, else the controlling terminal, else none
// (a headless display, whose video memory works but shows nothing).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/display_geometry.h"
#include "platform/terminal/renderer.h"
#include "platform/video_memory.h"

namespace quentora {

// The cursor shape the display reports at start-up; showing it again means
// the user's own cursor.
inline constexpr CursorShape startup_cursor_shape{6, 7};

// How a BIOS cursor shape looks on a terminal.
CursorStyle cursor_style_for(CursorShape shape);

class TerminalDisplay {
public:
    explicit TerminalDisplay(bool utf8);
    ~TerminalDisplay();
    TerminalDisplay(const TerminalDisplay&) = delete;
    TerminalDisplay& operator=(const TerminalDisplay&) = delete;

    // The terminal it is shown on, -1 when headless.
    int fd() const { return fd_; }
    VideoState state() const;
    VideoMemory& memory() { return memory_; }

    void set_mode(std::uint8_t mode, std::uint8_t rows);
    void set_cursor_position(std::uint8_t row, std::uint8_t col);
    void set_cursor_shape(CursorShape shape) { shape_ = shape; }
    // DOS console output at the BIOS cursor; a bell goes out with the next
    // frame, after what was on the display when it rang.
    void console_write(std::uint8_t byte);
    // Bytes for the terminal that go out ahead of the next frame, in its write.
    void send_with_next_frame(std::string_view bytes) { frame_ += bytes; }

    // The terminal changed size; the display keeps its own.
    void terminal_resized();
    // The terminal shows something else: the next frame repaints it all.
    void invalidate() { renderer_.invalidate(); }
    // Sends what changed since the last frame, in one write.
    void render();
    // The last frame, followed by what makes the terminal look normal
    // again (colours, cursor), for the caller to send.
    std::string last_frame();

private:
    CursorState cursor_state() const;
    void send_frame();

    int fd_ = -1;
    bool own_fd_ = false;
    DisplayGeometry geometry_;
    VideoMemory memory_;
    Renderer renderer_;
    TeletypeCursor cursor_{};
    CursorShape shape_ = startup_cursor_shape;
    std::string frame_;  // output for the next write: frames before a bell, the bell
};

}  // namespace quentora
