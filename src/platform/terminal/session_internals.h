// What the terminal session and its signal handlers share. Signal
// handlers can reach only static storage, so the session's state lives
// here; there is one session per process. Other callers use session.h.
#pragma once

#include <termios.h>

#include <array>
#include <csignal>
#include <cstddef>

#include "platform/terminal/session.h"

namespace quentora {

inline constexpr std::size_t restore_capacity = 64;

// The modes the session took and the flags the handlers set.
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
extern HandlerState session_state;

// Async-signal-safe (write(), poll(), fcntl(), tcsetattr(), sigprocmask()
// and the like only), for the handlers: the terminal given back as found,
// and taken again after a stop.
void restore_terminal();
void resume_terminal();

}  // namespace quentora
