// The session's signal handlers: flags and the wake pipe for the main
// path, the terminal given back before a stop or the end.
#include "platform/terminal/session.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

#include "platform/terminal/session_internals.h"

namespace quentora {

namespace {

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

// Every handler sets its own flag first.
void wake() {
    session_state.any_event = 1;
    const char byte = 0;
    [[maybe_unused]] const ssize_t ignored = write(session_state.wake_write, &byte, 1);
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
    session_state.break_key = 1;
    wake();
    errno = saved_errno;
}

extern "C" void on_resize(int) {
    const int saved_errno = errno;
    session_state.resized = 1;
    wake();
    errno = saved_errno;
}

extern "C" void on_continue(int) {
    const int saved_errno = errno;
    if (session_state.taken) resume_terminal();
    session_state.continued = 1;
    wake();
    errno = saved_errno;
}

bool continue_waiting() {
    sigset_t waiting;
    return sigpending(&waiting) == 0 && sigismember(&waiting, SIGCONT) == 1;
}

extern "C" void on_stop(int signal) {
    const int saved_errno = errno;
    if (session_state.taken) restore_terminal();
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
        if (session_state.taken) resume_terminal();
        session_state.continued = 1;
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

}  // namespace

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
    if (!session_state.any_event) return events;
    session_state.any_event = 0;
    const auto take_flag = [](volatile std::sig_atomic_t& flag) {
        if (!flag) return false;
        flag = 0;
        return true;
    };
    events.break_key = take_flag(session_state.break_key);
    events.resized = take_flag(session_state.resized);
    events.continued = take_flag(session_state.continued);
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
