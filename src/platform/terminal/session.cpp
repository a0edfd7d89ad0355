#include "platform/terminal/session.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/terminal/standard_handles.h"

namespace quentora {

namespace {

// xterm sends Alt+key as Esc and the key (metaSendsEscape), not with the
// eighth bit set; the setting the user had is saved first and put back last.
constexpr std::string_view meta_escape_on = "\x1b[?1036s\x1b[?1036h";
constexpr std::string_view meta_escape_restore = "\x1b[?1036r";

// Signal handlers can reach only static storage, so the session's state
// lives here; there is one session per process.
struct HandlerState {
    int keyboard_fd = -1;
    int display_fd = -1;
    int wake_write = -1;
    termios saved{};  // keyboard modes as found
    termios raw{};    // keyboard modes while the program runs
    std::array<char, 64> display_restore{};
    std::size_t display_restore_size = 0;
    bool modes_saved = false;
    bool meta_sent = false;
    // metaSendsEscape is on and the user's own setting saved: xterm keeps one
    // saved value per mode, so it is saved again only after it was put back.
    volatile std::sig_atomic_t meta_on = 0;
    volatile std::sig_atomic_t taken = 0;
    volatile std::sig_atomic_t break_key = 0;
    volatile std::sig_atomic_t resized = 0;
    volatile std::sig_atomic_t continued = 0;
    volatile std::sig_atomic_t open_files = 0;
    volatile std::sig_atomic_t ending_signal = 0;
};
HandlerState state;
bool session_exists = false;
TerminalSession::EndingCleanup ending_cleanup = nullptr;

void clean_up_for_ending() {
    if (ending_cleanup != nullptr) ending_cleanup();
}

struct HandledSignal {
    int number;
    void (*handler)(int);
};

// ---- async-signal-safe pieces: write(), tcsetattr(), sigprocmask() only ----

void write_raw(int fd, std::string_view bytes) {
    while (fd >= 0 && !bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written > 0) bytes.remove_prefix(static_cast<std::size_t>(written));
        else if (written == 0 || errno != EINTR) return;
    }
}

// Setting the modes back must not stop a program that is in the
// background: SIGTTOU is held off meanwhile.
void set_modes(const termios& modes, bool may_stop) {
    sigset_t ttou, before;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    if (!may_stop) sigprocmask(SIG_BLOCK, &ttou, &before);
    while (tcsetattr(state.keyboard_fd, TCSANOW, &modes) != 0 && errno == EINTR) {
    }
    if (!may_stop) sigprocmask(SIG_SETMASK, &before, nullptr);
}

void restore_terminal() {
    write_raw(state.display_fd, {state.display_restore.data(), state.display_restore_size});
    if (state.meta_on) {
        state.meta_on = 0;
        write_raw(state.display_fd, meta_escape_restore);
    }
    if (state.modes_saved) set_modes(state.saved, false);
}

// Taking the keyboard from the background stops the program (SIGTTOU) until
// it is brought to the foreground, as with any full-screen program.
void resume_terminal() {
    if (state.modes_saved) set_modes(state.raw, true);
    if (state.meta_sent && !state.meta_on) {
        state.meta_on = 1;
        write_raw(state.display_fd, meta_escape_on);
    }
}

void wake() {
    const char byte = 0;
    [[maybe_unused]] const ssize_t ignored = write(state.wake_write, &byte, 1);
}

extern "C" void on_break(int) {
    const int saved_errno = errno;
    state.break_key = 1;
    wake();
    errno = saved_errno;
}

extern "C" void on_resize(int) {
    const int saved_errno = errno;
    state.resized = 1;
    wake();
    errno = saved_errno;
}

extern "C" void on_continue(int) {
    const int saved_errno = errno;
    if (state.taken) resume_terminal();
    state.continued = 1;
    wake();
    errno = saved_errno;
}

extern "C" void on_stop(int signal) {
    const int saved_errno = errno;
    if (state.taken) restore_terminal();
    struct sigaction stop{}, mine{};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    sigaction(signal, &stop, &mine);
    raise(signal);  // held until unblocked below, then it stops the process
    sigset_t just_this, inside;
    sigemptyset(&just_this);
    sigaddset(&just_this, signal);
    sigprocmask(SIG_UNBLOCK, &just_this, &inside);
    // Continued: on_continue takes the terminal again once this returns.
    sigprocmask(SIG_SETMASK, &inside, nullptr);
    sigaction(signal, &mine, nullptr);
    errno = saved_errno;
}

extern "C" void on_end(int signal) {
    if (state.open_files > 0) {
        state.ending_signal = signal;
        return;
    }
    clean_up_for_ending();
    restore_terminal();
    _exit(128 + signal);
}

constexpr std::array handled_signals{
    HandledSignal{SIGINT, on_break},   HandledSignal{SIGWINCH, on_resize},
    HandledSignal{SIGCONT, on_continue}, HandledSignal{SIGTSTP, on_stop},
    HandledSignal{SIGTERM, on_end},    HandledSignal{SIGHUP, on_end},
    HandledSignal{SIGQUIT, on_end},
};
std::array<struct sigaction, handled_signals.size()> previous_actions{};

termios raw_modes(termios modes) {
    // Every key arrives as its bytes, one read at a time: no line editing,
    // no echo, no signal keys (Ctrl-C, Ctrl-Z, Ctrl-\ are keys), no flow
    // control (Ctrl-S, Ctrl-Q are keys), no CR/LF translation (Enter is 13,
    // Ctrl-J is 10), no literal-next or discard keys.
    modes.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | IXOFF | IXANY | ISTRIP);
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    return modes;
}

}  // namespace

TerminalSession::TerminalSession(int keyboard_fd, int display_fd,
                                 std::string_view display_restore) {
    if (session_exists) throw std::logic_error("a terminal session is already open");
    if (display_restore.size() > state.display_restore.size())
        throw std::logic_error("the display's restore string is too long");
    std::array<int, 2> pipe_fds{};
    if (pipe2(pipe_fds.data(), O_NONBLOCK | O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("cannot make the signal pipe: ") + std::strerror(errno));
    session_exists = true;
    state = HandlerState{};
    state.keyboard_fd = keyboard_fd;
    state.display_fd = display_fd;
    display_restore.copy(state.display_restore.data(), display_restore.size());
    state.display_restore_size = display_restore.size();
    wake_read_ = pipe_fds[0];
    state.wake_write = pipe_fds[1];
    // Output to a closed pipe is an ignored write error, never the end.
    std::signal(SIGPIPE, SIG_IGN);
}

TerminalSession::~TerminalSession() {
    if (taken_) {
        state.taken = 0;
        restore_terminal();
        restore_handlers();
    }
    close(wake_read_);
    close(state.wake_write);
    state = HandlerState{};
    session_exists = false;
}

void TerminalSession::install_handlers() {
    struct sigaction action{};
    sigemptyset(&action.sa_mask);
    // No handler runs inside another: restoring and retaking the terminal
    // never interleave.
    for (const HandledSignal& s : handled_signals) sigaddset(&action.sa_mask, s.number);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < handled_signals.size(); ++i) {
        action.sa_handler = handled_signals[i].handler;
        sigaction(handled_signals[i].number, &action, &previous_actions[i]);
    }
}

void TerminalSession::restore_handlers() {
    for (std::size_t i = 0; i < handled_signals.size(); ++i)
        sigaction(handled_signals[i].number, &previous_actions[i], nullptr);
}

void TerminalSession::take(std::string* display_bytes) {
    if (taken_) return;
    taken_ = true;
    install_handlers();
    if (state.keyboard_fd >= 0 && tcgetattr(state.keyboard_fd, &state.saved) == 0) {
        state.raw = raw_modes(state.saved);
        state.modes_saved = true;
        state.meta_sent = state.display_fd >= 0;
    }
    state.taken = 1;
    if (display_bytes != nullptr && state.meta_sent) {
        state.meta_on = 1;
        *display_bytes += meta_escape_on;
    }
    resume_terminal();
}

void TerminalSession::give_back(std::string_view farewell) {
    if (!taken_) {
        write_all(state.display_fd, farewell);
        return;
    }
    state.taken = 0;
    std::string out(farewell);
    if (state.meta_on) {
        state.meta_on = 0;
        out += meta_escape_restore;
    }
    if (state.display_fd >= 0) write_all(state.display_fd, out);
    if (state.modes_saved) set_modes(state.saved, false);
    restore_handlers();
    taken_ = false;
}

void TerminalSession::drain_wake() {
    std::array<char, 64> drain{};
    while (read(wake_read_, drain.data(), drain.size()) > 0) {
    }
}

// A handler sets its flag and writes the wake byte before the main path
// runs again, so a wait never misses an event and never wakes for ever.
SignalEvents TerminalSession::take_events() {
    SignalEvents events;
    const auto take_flag = [](volatile std::sig_atomic_t& flag) {
        if (!flag) return false;
        flag = 0;
        return true;
    };
    events.break_key = take_flag(state.break_key);
    events.resized = take_flag(state.resized);
    events.continued = take_flag(state.continued);
    return events;
}

void TerminalSession::note_open_files(int count) { state.open_files = count; }

int TerminalSession::deferred_ending_signal() const { return state.ending_signal; }

void TerminalSession::end_by_signal(int signal) {
    clean_up_for_ending();
    restore_terminal();
    _exit(128 + signal);
}

void TerminalSession::set_ending_cleanup(EndingCleanup cleanup) { ending_cleanup = cleanup; }

}  // namespace quentora
