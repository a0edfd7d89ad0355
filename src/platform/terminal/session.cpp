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
#include "platform/terminal/standard_handles.h"

namespace quentora {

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

constexpr std::size_t restore_capacity = 64;

// Signal handlers can reach only static storage, so the session's state
// lives here; there is one session per process.
struct HandlerState {
    int keyboard_fd = -1;
    int display_fd = -1;
    int wake_write = -1;
    termios saved{};  // keyboard modes as found
    termios raw{};    // keyboard modes while the program runs
    std::array<char, restore_capacity> display_restore{};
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
    volatile std::sig_atomic_t any_event = 0;  // set after any of the three above
};
HandlerState state;
bool session_exists = false;
TerminalSession::EndingCleanup ending_cleanup = nullptr;

// The signals whose default action ends the process (the real-time ones
// are added where the handlers go in), then the program's own faults. Each
// gives the terminal back before the process ends.
constexpr std::array ending_signals{
    SIGTERM, SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
    SIGSYS,  SIGTRAP, SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
constexpr std::array crash_signals{SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL};

// A stack overflow leaves no stack to run a handler on: the ending
// handlers run on this one.
alignas(16) std::array<char, 64 * 1024> ending_stack;
stack_t previous_stack{};
std::array<struct sigaction, NSIG> previous_actions{};
sigset_t installed;  // the signals whose handler the session set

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
    while ((result = tcsetattr(state.keyboard_fd, TCSANOW, &modes)) != 0 && errno == EINTR) {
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

void restore_terminal() {
    std::array<char, restore_capacity + key_modes_restore.size()> out{};
    std::size_t size = state.display_restore_size;
    std::memcpy(out.data(), state.display_restore.data(), size);
    if (state.meta_on) {
        state.meta_on = 0;
        std::memcpy(out.data() + size, key_modes_restore.data(), key_modes_restore.size());
        size += key_modes_restore.size();
    }
    write_within_a_second(state.display_fd, {out.data(), size});
    if (state.modes_saved) set_modes(state.saved, false);
}

void switch_meta_escape_on() {
    if (state.meta_sent && !state.meta_on) {
        state.meta_on = 1;
        write_raw(state.display_fd, key_modes_on);
    }
}

// Taking the keyboard from the background stops the program (SIGTTOU) until
// it is brought to the foreground, as with any full-screen program.
void resume_terminal() {
    if (state.modes_saved) set_modes(state.raw, true);
    switch_meta_escape_on();
}

// Every handler sets its own flag first.
void wake() {
    state.any_event = 1;
    const char byte = 0;
    [[maybe_unused]] const ssize_t ignored = write(state.wake_write, &byte, 1);
}

// Lets `signal` do what it does by default, now, with nothing holding it off.
void act_by_default(int signal) {
    struct sigaction by_default{};
    by_default.sa_handler = SIG_DFL;
    sigemptyset(&by_default.sa_mask);
    sigaction(signal, &by_default, nullptr);
    raise(signal);  // held until unblocked below
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, signal);
    sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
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

bool continue_waiting() {
    sigset_t waiting;
    return sigpending(&waiting) == 0 && sigismember(&waiting, SIGCONT) == 1;
}

extern "C" void on_stop(int signal) {
    const int saved_errno = errno;
    if (state.taken) restore_terminal();
    struct sigaction mine{};
    sigaction(signal, nullptr, &mine);
    sigset_t inside;
    sigprocmask(SIG_SETMASK, nullptr, &inside);
    act_by_default(signal);  // the process stops here
    sigprocmask(SIG_SETMASK, &inside, nullptr);
    sigaction(signal, &mine, nullptr);
    // Continued, on_continue takes the terminal again once this returns.
    // In an orphaned process group (a tmux pane's command, setsid, ssh -t)
    // the system drops the stop and no SIGCONT comes: take it back now.
    if (!continue_waiting()) {
        if (state.taken) resume_terminal();
        state.continued = 1;
        wake();
    }
    errno = saved_errno;
}

// The process ends by the signal itself, so its parent sees which one.
extern "C" void on_end(int signal) {
    if (ending_cleanup != nullptr) ending_cleanup();
    restore_terminal();
    act_by_default(signal);
    _exit(128 + signal);  // only if the signal did not end it after all
}

struct CaughtSignal {
    int number;
    void (*handler)(int);
};
constexpr std::array caught_signals{
    CaughtSignal{SIGINT, on_break},
    CaughtSignal{SIGWINCH, on_resize},
    CaughtSignal{SIGCONT, on_continue},
    CaughtSignal{SIGTSTP, on_stop},
};

template <typename Each>
void for_each_ending_signal(Each each) {
    for (const int s : ending_signals) each(s, false);
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) each(s, false);
    for (const int s : crash_signals) each(s, true);
}

sigset_t handled_signals() {
    sigset_t all;
    sigemptyset(&all);
    for (const CaughtSignal& s : caught_signals) sigaddset(&all, s.number);
    for_each_ending_signal([&](int s, bool) { sigaddset(&all, s); });
    return all;
}

void install(int signal, const struct sigaction& action) {
    if (sigaction(signal, &action, &previous_actions[signal]) == 0) sigaddset(&installed, signal);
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
    if (tcgetattr(state.keyboard_fd, &now) != 0) return false;
    return (now.c_iflag & raw_iflag_off) == 0 && (now.c_lflag & raw_lflag_off) == 0 &&
           now.c_cc[VMIN] == 1 && now.c_cc[VTIME] == 0;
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
    // Output to a closed pipe is an ignored write error, never the end; a
    // write past the file-size limit fails (EFBIG) and is reported.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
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
    stack_t stack{};
    stack.ss_sp = ending_stack.data();
    stack.ss_size = ending_stack.size();
    sigaltstack(&stack, &previous_stack);
    sigemptyset(&installed);
    struct sigaction action{};
    // No handler runs inside another: restoring and retaking the terminal
    // never interleave.
    action.sa_mask = handled_signals();
    action.sa_flags = SA_RESTART;
    for (const CaughtSignal& s : caught_signals) {
        action.sa_handler = s.handler;
        install(s.number, action);
    }
    action.sa_handler = on_end;
    action.sa_flags = SA_RESTART | SA_ONSTACK;
    // A signal ignored from the start (nohup) does not end the program: its
    // action goes back at once. Held off meanwhile, none of them can meet
    // the handler there; putting back the ignoring drops any that came.
    sigset_t before;
    sigprocmask(SIG_BLOCK, &action.sa_mask, &before);
    for_each_ending_signal([&](int s, bool crash) {
        install(s, action);
        if (crash || sigismember(&installed, s) != 1 || previous_actions[s].sa_handler != SIG_IGN) return;
        sigaction(s, &previous_actions[s], nullptr);
        sigdelset(&installed, s);
    });
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

void TerminalSession::restore_handlers() {
    for (int s = 1; s < NSIG; ++s)
        if (sigismember(&installed, s) == 1) sigaction(s, &previous_actions[s], nullptr);
    sigemptyset(&installed);
    sigaltstack(&previous_stack, nullptr);
}

void TerminalSession::take(std::string* display_bytes) {
    if (taken_) return;
    if (state.keyboard_fd >= 0) {
        if (tcgetattr(state.keyboard_fd, &state.saved) != 0) throw DeviceFailure{};
        state.raw = raw_modes(state.saved);
        state.modes_saved = true;
        state.meta_sent = state.display_fd >= 0;
    }
    install_handlers();
    taken_ = true;
    state.taken = 1;
    // A keyboard left cooked would take Enter as the end of no line.
    if (state.modes_saved && !(set_modes(state.raw, true) && keyboard_is_raw())) {
        state.taken = 0;
        set_modes(state.saved, false);
        restore_handlers();
        taken_ = false;
        throw DeviceFailure{};
    }
    if (display_bytes != nullptr && state.meta_sent) {
        state.meta_on = 1;
        *display_bytes += key_modes_on;
    }
    switch_meta_escape_on();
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
        out += key_modes_restore;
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
    // Asked before every key: most often nothing came. A handler that runs
    // once this is cleared sets it again, so its flag is taken now or next time.
    if (!state.any_event) return events;
    state.any_event = 0;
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

void TerminalSession::set_ending_cleanup(EndingCleanup cleanup) { ending_cleanup = cleanup; }

namespace {
sigset_t mask_before_hold;
bool holding = false;
}  // namespace

void hold_ending_signals(bool hold) {
    if (hold == holding) return;
    if (!hold) {
        holding = false;
        sigprocmask(SIG_SETMASK, &mask_before_hold, nullptr);  // a held signal ends the process here
        return;
    }
    sigset_t ending;
    sigemptyset(&ending);
    for_each_ending_signal([&](int s, bool crash) {
        if (!crash) sigaddset(&ending, s);
    });
    holding = sigprocmask(SIG_BLOCK, &ending, &mask_before_hold) == 0;
}

}  // namespace quentora
