#include "platform/terminal/display.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/terminal/standard_handles.h"
#include "platform/terminal/terminal_capabilities.h"

namespace quentora {

namespace {

// Output held for one write at most; a frame of the largest display in
// colour is below it.
constexpr std::size_t frame_bound = 32 * 1024;

DisplayGeometry geometry_for(int fd) {
    return adopted_geometry(fd >= 0 ? terminal_size(fd) : known_terminal_size(0, 0));
}

}  // namespace

TerminalDisplay::Shown TerminalDisplay::open_terminal() {
    if (is_terminal(STDOUT_FILENO)) return {STDOUT_FILENO, false};
    // Standard output goes elsewhere: the screen still belongs on the
    // terminal the user sits at.
    const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0) return {};
    if (!is_terminal(tty)) {
        close(tty);
        return {};
    }
    return {tty, true};
}

CursorStyle cursor_style_for(CursorShape shape) {
    if (shape.start & 0x20) return CursorStyle::hidden;
    if (shape == startup_cursor_shape) return CursorStyle::terminal_default;
    // One or two scan lines (7-7, 12-12) look like an underline; anything
    // taller (4-7, 4-12) is a block.
    if (shape.start + 1 >= shape.end) return CursorStyle::underline;
    return CursorStyle::block;
}

TerminalDisplay::TerminalDisplay(bool utf8) : TerminalDisplay(utf8, open_terminal()) {}

TerminalDisplay::TerminalDisplay(bool utf8, Shown on)
    : BiosDisplay(geometry_for(on.fd)),
      fd_(on.fd),
      own_fd_(on.own),
      renderer_(utf8, fd_ >= 0 && erases_in_background_colour()) {
    if (fd_ >= 0) terminal_resized();
}

TerminalDisplay::~TerminalDisplay() {
    if (own_fd_) close(fd_);
}

// The bell is one byte behind the cells that had changed when it rang;
// the cursor is left alone. Bells pile up while keys keep coming, so past a
// bound they go out without waiting for the next frame.
void TerminalDisplay::console_write(std::uint8_t byte) {
    if (!teletype(memory_, cursor_, byte) || fd_ < 0) return;
    renderer_.paint(memory_, frame_);
    memory_.restart_spans();
    frame_ += '\a';
    if (frame_.size() >= frame_bound) send_frame();
}

void TerminalDisplay::terminal_resized() {
    const TerminalSize size = terminal_size(fd_);
    renderer_.set_terminal_size(size.cols, size.rows);
    renderer_.invalidate();
}

CursorState TerminalDisplay::cursor_state() const {
    return {cursor_.row, cursor_.col, cursor_style_for(shape_)};
}

void TerminalDisplay::render() {
    if (fd_ < 0) return;
    renderer_.render(memory_, cursor_state(), frame_);
    memory_.restart_spans();
    send_frame();
}

void TerminalDisplay::send_frame() {
    if (!frame_.empty()) write_all(fd_, frame_);
    frame_.clear();
}

std::string TerminalDisplay::last_frame() {
    std::string out;
    if (fd_ < 0) return out;
    out.swap(frame_);
    renderer_.render(memory_, cursor_state(), out);
    renderer_.release(out);
    return out;
}

}  // namespace quentora
