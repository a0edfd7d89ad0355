#include "platform/terminal/terminal_platform.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "platform/pc_keyboard.h"
#include "platform/terminal/standard_handles.h"

extern char** environ;

namespace quentora {

namespace {

// Glyphs go out as UTF-8 only when the user's locale says the terminal
// takes it. Read from the locale variables themselves, so it holds whether
// or not that locale is installed here (it often isn't over SSH or in a
// container), and the program's own locale stays "C".
bool locale_is_utf8() {
    const char* name = nullptr;
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        name = std::getenv(variable);
        if (name && *name) break;
    }
    if (!name) return false;
    std::string codeset = name;
    const auto dot = codeset.find('.');
    if (dot == std::string::npos) return false;
    codeset = codeset.substr(dot + 1, codeset.find('@', dot) - dot - 1);
    for (char& c : codeset) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return codeset == "utf-8" || codeset == "utf8";
}

// Bytes of redirected input taken between two looks at the display and the
// break: a block's worth.
constexpr std::size_t stdin_show_every = stream_block;
// Ctrl-C: the break byte of redirected input, and the break key of a raw terminal.
constexpr std::uint8_t break_byte = 0x03;

}  // namespace

TerminalPlatform::TerminalPlatform()
    : utf8_(locale_is_utf8()),
      stdout_console_(is_terminal(STDOUT_FILENO)),
      display_(utf8_),
      keyboard_(is_terminal(STDIN_FILENO) ? STDIN_FILENO : -1, utf8_),
      // With the keys redirected the display's terminal is taken all the
      // same: what is typed there meanwhile must not echo over the screen.
      session_(keyboard_.fd() >= 0 ? keyboard_.fd() : display_.fd(), display_.fd(),
               Renderer::restore_sequence()),
      stdin_(STDIN_FILENO),
      stdout_(STDOUT_FILENO),
      display_keys_(keyboard_.fd() < 0 && display_.fd() >= 0) {
    TerminalSession::set_ending_cleanup(&drop_unfinished_replacements);
}

// ---- waiting ----

TerminalPlatform::Wake TerminalPlatform::wait_for(int fd, int timeout_ms, int also_fd) {
    std::array<pollfd, 3> fds{pollfd{fd, POLLIN, 0}, pollfd{session_.wake_fd(), POLLIN, 0},
                              pollfd{also_fd, POLLIN, 0}};
    const int answer = poll(fds.data(), fds.size(), timeout_ms);
    if (answer == 0) return Wake::timeout;
    if (fds[1].revents != 0) session_.drain_wake();
    if (answer < 0 || fds[1].revents != 0) return Wake::signal;
    return Wake::input;
}

void TerminalPlatform::take_signals() {
    const SignalEvents events = session_.take_events();
    if (events.break_key) keyboard_.push(ctrl_break_key);
    if (events.resized) display_.terminal_resized();
    if (events.continued) display_.invalidate();
}

void TerminalPlatform::show() {
    stdout_.flush();
    take_signals();
    display_.render();
}

// ---- keyboard ----

// A break signalled meanwhile joins the keys behind those already decoded,
// so with any of them there the answer does not wait for it.
bool TerminalPlatform::key_waiting() {
    if (!keyboard_.present() || keyboard_.has_key()) return keyboard_.has_key();
    take_signals();
    keyboard_.read_available();
    return keyboard_.has_key();
}

Key TerminalPlatform::read_key() {
    // With no keyboard terminal line entry reads standard input, and the
    // key wait runs only when neither handle is redirected, so no key is
    // ever asked for; Ctrl-Break is the answer that ends any wait. A
    // terminal that went away ends the program as its hang-up does (with
    // hang-ups ignored, it is a device failure); one whose reads fail is a
    // device failure. Keys read before either still come first.
    // The display is drawn only when no decoded key is left, that is when
    // the program is about to wait: keys typed ahead cost no frame each.
    for (;;) {
        take_signals();
        if (const std::optional<Key> key = keyboard_.pop()) return *key;
        if (keyboard_.gone()) end_as_hung_up();
        if (keyboard_.gone() || keyboard_.failed()) throw DeviceFailure{FileError::device_error};
        show();
        if (!keyboard_.present()) return ctrl_break_key;
        // Woken early by a signal or not, the held bytes' deadline stands.
        keyboard_.waited(wait_for(keyboard_.fd(), keyboard_.expiry_delay_ms()) == Wake::input);
        keyboard_.read_available();
    }
}

void TerminalPlatform::flush_keyboard() {
    // A break signalled before now was typed ahead as well.
    show();
    keyboard_.discard_typed_ahead();
}

// ---- standard handles ----

// Only a terminal is the console: a file, a pipe, /dev/null and any other
// device are redirection.
bool TerminalPlatform::handle_is_console(int handle) { return is_terminal(handle); }

// The display is brought up to date every block's worth of input and
// before every wait, so it stays current however long the input runs
// without a pause. Input that keeps the program waiting must not keep the
// user from breaking off: the break key typed on the display's terminal,
// or SIGINT, is read as the break byte of redirected input.
bool TerminalPlatform::read_stdin(std::uint8_t& byte) {
    const auto show_or_break = [&] {
        stdin_unshown_ = 0;
        display_.render();
        if (!break_asked()) return false;
        byte = break_byte;
        return true;
    };
    for (;;) {
        if (!stdin_.has_buffered() && stdin_unshown_ >= stdin_show_every && show_or_break()) return true;
        switch (stdin_.next(byte)) {
            case StdinReader::Result::byte:
                ++stdin_unshown_;
                return true;
            case StdinReader::Result::end:
                return false;
            case StdinReader::Result::not_yet:
                if (show_or_break()) return true;
                wait_for(STDIN_FILENO, -1, display_keys_ ? display_.fd() : -1);
                break;
        }
    }
}

// With the keys redirected the keyboard holds only the breaks that SIGINT
// brought. The display's terminal is raw meanwhile, so its break key comes
// as a byte; what else is typed there is no one's input and goes.
bool TerminalPlatform::break_asked() {
    take_signals();
    bool asked = keyboard_.pop().has_value();
    pollfd typed{display_.fd(), POLLIN, 0};
    while (display_keys_ && poll(&typed, 1, 0) > 0) {
        std::array<std::uint8_t, 256> bytes{};
        const ssize_t count = read(display_.fd(), bytes.data(), bytes.size());
        if (count <= 0) {
            display_keys_ = count < 0 && (errno == EINTR || errno == EAGAIN);
            break;
        }
        asked = asked || std::find(bytes.begin(), bytes.begin() + count, break_byte) != bytes.begin() + count;
    }
    return asked;
}

void TerminalPlatform::write_stdout(std::uint8_t byte) {
    if (stdout_console_) display_.console_write(byte);
    else stdout_.put(byte);
}

// ---- process ----

// What taking the terminal sends goes out with the first screen, in its write.
void TerminalPlatform::install_handlers() {
    std::string display_bytes;
    session_.take(&display_bytes);
    display_.send_with_next_frame(display_bytes);
}

std::vector<std::string> TerminalPlatform::environment() {
    std::vector<std::string> strings;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
        strings.emplace_back(*entry);
    return strings;
}

// Only ignoring SIGHUP (nohup) lets this return: the program then carries
// on as for a terminal that failed.
void TerminalPlatform::end_as_hung_up() {
    stdout_.flush();
    raise(SIGHUP);
}

void TerminalPlatform::exit_to_system(std::uint8_t) {
    stdin_.give_back_unread();
    stdout_.flush();
    take_signals();
    session_.give_back(display_.last_frame());
}

}  // namespace quentora
