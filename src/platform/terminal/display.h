// The display: text video memory and the BIOS cursor, shown on a terminal:
// the terminal of standard output, else the controlling terminal, else none
// (a headless display, whose video memory works but shows nothing).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/bios_display.h"
#include "platform/platform.h"
#include "platform/terminal/renderer.h"

namespace quentora {

// How a BIOS cursor shape looks on a terminal.
CursorStyle cursor_style_for(CursorShape shape);

class TerminalDisplay final : public BiosDisplay {
public:
    explicit TerminalDisplay(bool utf8);
    ~TerminalDisplay();

    // The terminal it is shown on, -1 when headless.
    int fd() const { return fd_; }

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
    // The terminal the display is shown on, -1 when headless; `own` when
    // the display opened it.
    struct Shown {
        int fd = -1;
        bool own = false;
    };
    // Standard output's terminal, else the one the user sits at.
    static Shown open_terminal();
    TerminalDisplay(bool utf8, Shown on);
    CursorState cursor_state() const;
    void send_frame();

    int fd_ = -1;
    bool own_fd_ = false;
    Renderer renderer_;
    std::string frame_;  // output for the next write: frames before a bell, the bell
};

}  // namespace quentora
