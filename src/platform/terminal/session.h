// The terminal as the program takes it over and gives it back: raw key
// input on the keyboard terminal, xterm's metaSendsEscape, and the signal
// handlers. A signal handler only sets a flag and wakes the wait through a
// self-pipe, or gives the terminal back with a prepared string and the saved
// modes (write() and tcsetattr() only) before the process stops, or ends by
// that same signal: every signal whose default is to end the process, and
// the program's own faults (on a stack of their own, so a stack overflow
// still gives the terminal back). SIGPIPE and SIGXFSZ are ignored: the
// write fails instead.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quentora {

// What the signals since the last look asked for.
struct SignalEvents {
    bool break_key = false;  // SIGINT: the Ctrl-Break key was pressed
    bool resized = false;    // SIGWINCH: the terminal has a new size
    bool continued = false;  // SIGCONT: the terminal showed something else meanwhile
};

class TerminalSession {
public:
    // `keyboard_fd`: the terminal whose modes are taken: the one the keys
    // come from, or else the display's; -1 for none;
    // `display_fd`: the terminal that shows the display, -1 for none;
    // `display_restore`: what makes the display look normal again whatever
    // was sent before (default colours, the cursor shown), for giving the
    // terminal back from a signal handler.
    // Only one session exists at a time: the signal handlers share its state.
    TerminalSession(int keyboard_fd, int display_fd, std::string_view display_restore);
    ~TerminalSession();  // gives the terminal back if take() was not undone
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // Raw key input, metaSendsEscape, the signal handlers. Throws
    // DeviceFailure, the terminal left as it was, when the keyboard's
    // terminal cannot be put into raw mode. With `display_bytes` the
    // display's part (its key modes) is appended there for the caller to
    // send with its first frame, else written at once.
    void take(std::string* display_bytes = nullptr);
    // Sends `farewell` (what makes the display look normal again), then
    // undoes take() in reverse order.
    void give_back(std::string_view farewell);

    // Readable once a signal has arrived; drain_wake() empties it again.
    int wake_fd() const { return wake_read_; }
    void drain_wake();
    SignalEvents take_events();

    // Run first whenever a signal ends the process, a fault included (from
    // the handler, so it must be async-signal-safe): the file layer drops
    // what it has not finished saving. Null for none.
    using EndingCleanup = void (*)() noexcept;
    static void set_ending_cleanup(EndingCleanup cleanup);

private:
    void install_handlers();
    void restore_handlers();

    int wake_read_ = -1;
    bool taken_ = false;
};

// Holds off the signals that end the process (not its own faults), or
// lets them through again, when one that came meanwhile ends it. Only for
// a few writes to a regular file that must not be cut short; never around
// a write that may wait.
void hold_ending_signals(bool hold);

}  // namespace quentora
