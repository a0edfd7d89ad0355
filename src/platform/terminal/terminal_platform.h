// The platform on a Linux terminal: the display is drawn on the terminal
// from video memory before every wait, keys come from the terminal of
// standard input in raw mode, files are POSIX files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host_platform.h"
#include "platform/terminal/display.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/posix_files.h"
#include "platform/terminal/session.h"
#include "platform/terminal/standard_streams.h"

namespace quentora {

class TerminalPlatform final : public HostPlatform {
public:
    TerminalPlatform();
    // When exit_to_system did not run (an exception), the session still
    // gives the terminal back as the members go.
    ~TerminalPlatform() override = default;

    bool key_waiting() override;
    Key read_key() override;
    void flush_keyboard() override;

    bool handle_is_console(int handle) override;
    bool read_stdin(std::uint8_t& byte) override;
    void write_stdout(std::uint8_t byte) override;

    std::vector<std::string> environment() override;
    void install_handlers() override;
    void exit_to_system(std::uint8_t status) override;

private:
    BiosDisplay& shown_display() override { return display_; }
    FileServices& host_files() override { return files_; }

    enum class Wake { input, signal, timeout };
    // Waits for `fd` (or `also_fd`) to become readable, a signal, or
    // `timeout_ms` (-1: no limit).
    Wake wait_for(int fd, int timeout_ms, int also_fd = -1);
    // With the keys redirected: the break key was typed on the display's
    // terminal, or SIGINT came, since the last look.
    bool break_asked();
    // Acts on the signals that arrived: the break key, a resize, a return
    // from the background.
    void take_signals();
    // Brings the display up to date before the program waits.
    void show();
    // The keyboard terminal is gone: end as a hang-up ends the program.
    void end_as_hung_up();

    bool utf8_;
    bool stdout_console_;
    TerminalDisplay display_;
    TerminalKeyboard keyboard_;
    TerminalSession session_;  // after the display: giving back still writes to it
    StdinReader stdin_;
    StdoutWriter stdout_;
    PosixFiles files_;
    bool display_keys_;  // keys typed on the display's terminal can be read
    std::size_t stdin_unshown_ = SIZE_MAX;  // input bytes taken since the display was last shown
};

}  // namespace quentora
