// The terminal's modes: raw key input on the keyboard terminal and the
// display's key modes, taken and given back; the signal handlers are in
// session_signals.cpp.
#include "platform/terminal/session.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/platform.h"
#include "platform/terminal/session_internals.h"
#include "platform/terminal/standard_handles.h"

namespace quentora {

HandlerState session_state;

namespace {

// xterm sends Alt+key as Esc and the key (metaSendsEscape), not with the
// eighth bit set; the setting the user had is saved first and put back last.
// The cursor keys go to normal mode too, in case another program left them
// in application mode: plain arrows then come as CSI, and the SS3 forms
// that PuTTY sends stay Ctrl arrows. The keypad goes to application mode:
// its Enter then comes as SS3 M, not as the LF of Ctrl-J (tmux, alacritty),
// and st sends its editing keys in the forms other terminals use. Shells
// expect the keypad in normal mode: it goes back so, first.
constexpr std::string_view key_modes_on = "\x1b[?1036s\x1b[?1036h\x1b[?1l\x1b=";
constexpr std::string_view key_modes_restore = "\x1b>\x1b[?1036r";

// Raw mode: every key arrives as its bytes, one read at a time: no line
// editing, no echo, no signal keys (Ctrl-C, Ctrl-Z, Ctrl-\ are keys), no
// flow control (Ctrl-S, Ctrl-Q are keys), no CR/LF translation (Enter is 13,
// Ctrl-J is 10), no literal-next or discard keys.
constexpr tcflag_t raw_iflag_off = ICRNL | INLCR | IGNCR | IXON | IXOFF | IXANY | ISTRIP;
constexpr tcflag_t raw_lflag_off = ICANON | ECHO | ECHONL | ISIG | IEXTEN;

bool session_exists = false;

// ---- async-signal-safe pieces: write(), poll(), fcntl(), tcsetattr(),
// sigprocmask() and the like only ----

void write_raw(int fd, std::string_view bytes) {
    while (fd >= 0 && !bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written > 0) bytes.remove_prefix(static_cast<std::size_t>(written));
        else if (written == 0 || errno != EINTR) return;
    }
}

// Setting the modes back must not stop a program that is in the
// background: SIGTTOU is held off meanwhile.
bool set_modes(const termios& modes, bool may_stop) {
    sigset_t ttou, before;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    if (!may_stop) sigprocmask(SIG_BLOCK, &ttou, &before);
    int result;
    while ((result = tcsetattr(session_state.keyboard_fd, TCSANOW, &modes)) != 0 &&
           errno == EINTR) {
    }
    if (!may_stop) sigprocmask(SIG_SETMASK, &before, nullptr);
    return result == 0;
}

// A terminal that reads nothing more must not keep the process from ending
// or stopping: the write waits for room a second at a time, and the
// descriptor, shared with the shell, is left blocking as found.
void write_within_a_second(int fd, std::string_view bytes) {
    if (fd < 0) return;
    const int flags = fcntl(fd, F_GETFL);
    if (flags != -1) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
            continue;
        }
        if (written < 0 && errno == EINTR) continue;
        pollfd room{fd, POLLOUT, 0};
        if (written < 0 && errno == EAGAIN && poll(&room, 1, 1000) > 0) continue;
        break;
    }
    if (flags != -1) fcntl(fd, F_SETFL, flags);
}

void switch_meta_escape_on() {
    if (session_state.meta_sent && !session_state.meta_on) {
        session_state.meta_on = 1;
        write_raw(session_state.display_fd, key_modes_on);
    }
}

termios raw_modes(termios modes) {
    modes.c_iflag &= ~raw_iflag_off;
    modes.c_lflag &= ~raw_lflag_off;
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    return modes;
}

// tcsetattr succeeds when any of the changes took: look at what holds now.
bool keyboard_is_raw() {
    termios now{};
    if (tcgetattr(session_state.keyboard_fd, &now) != 0) return false;
    return (now.c_iflag & raw_iflag_off) == 0 && (now.c_lflag & raw_lflag_off) == 0 &&
           now.c_cc[VMIN] == 1 && now.c_cc[VTIME] == 0;
}

}  // namespace

void restore_terminal() {
    std::array<char, restore_capacity + key_modes_restore.size()> out{};
    std::size_t size = session_state.display_restore_size;
    std::memcpy(out.data(), session_state.display_restore.data(), size);
    if (session_state.meta_on) {
        session_state.meta_on = 0;
        std::memcpy(out.data() + size, key_modes_restore.data(), key_modes_restore.size());
        size += key_modes_restore.size();
    }
    write_within_a_second(session_state.display_fd, {out.data(), size});
    if (session_state.modes_saved) set_modes(session_state.saved, false);
}

// Taking the keyboard from the background stops the program (SIGTTOU) until
// it is brought to the foreground, as with any full-screen program.
void resume_terminal() {
    if (session_state.modes_saved) set_modes(session_state.raw, true);
    switch_meta_escape_on();
}

TerminalSession::TerminalSession(int keyboard_fd, int display_fd,
                                 std::string_view display_restore) {
    if (session_exists) throw std::logic_error("a terminal session is already open");
    if (display_restore.size() > session_state.display_restore.size())
        throw std::logic_error("the display's restore string is too long");
    std::array<int, 2> pipe_fds{};
    if (pipe2(pipe_fds.data(), O_NONBLOCK | O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("cannot make the signal pipe: ") + std::strerror(errno));
    session_exists = true;
    session_state = HandlerState{};
    session_state.keyboard_fd = keyboard_fd;
    session_state.display_fd = display_fd;
    display_restore.copy(session_state.display_restore.data(), display_restore.size());
    session_state.display_restore_size = display_restore.size();
    wake_read_ = pipe_fds[0];
    session_state.wake_write = pipe_fds[1];
    // Output to a closed pipe is an ignored write error, never the end; a
    // write past the file-size limit fails (EFBIG) and is reported.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

TerminalSession::~TerminalSession() {
    if (taken_) {
        session_state.taken = 0;
        restore_terminal();
        restore_handlers();
    }
    close(wake_read_);
    close(session_state.wake_write);
    session_state = HandlerState{};
    session_exists = false;
}

void TerminalSession::take(std::string* display_bytes) {
    if (taken_) return;
    if (session_state.keyboard_fd >= 0) {
        if (tcgetattr(session_state.keyboard_fd, &session_state.saved) != 0) throw DeviceFailure{};
        session_state.raw = raw_modes(session_state.saved);
        session_state.modes_saved = true;
        session_state.meta_sent = session_state.display_fd >= 0;
    }
    install_handlers();
    taken_ = true;
    session_state.taken = 1;
    // A keyboard left cooked would take Enter as the end of no line.
    if (session_state.modes_saved && !(set_modes(session_state.raw, true) && keyboard_is_raw())) {
        session_state.taken = 0;
        set_modes(session_state.saved, false);
        restore_handlers();
        taken_ = false;
        throw DeviceFailure{};
    }
    if (display_bytes != nullptr && session_state.meta_sent) {
        session_state.meta_on = 1;
        *display_bytes += key_modes_on;
    }
    switch_meta_escape_on();
}

void TerminalSession::give_back(std::string_view farewell) {
    if (!taken_) {
        write_all(session_state.display_fd, farewell);
        return;
    }
    session_state.taken = 0;
    std::string out(farewell);
    if (session_state.meta_on) {
        session_state.meta_on = 0;
        out += key_modes_restore;
    }
    if (session_state.display_fd >= 0) write_all(session_state.display_fd, out);
    if (session_state.modes_saved) set_modes(session_state.saved, false);
    restore_handlers();
    taken_ = false;
}

}  // namespace quentora
