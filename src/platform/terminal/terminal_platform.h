// The platform on a Linux terminal: the display is drawn on the terminal
// from video memory before every wait, keys come from the terminal of
// standard input in raw mode, files are POSIX files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/terminal/posix_files.h"
#include "platform/terminal/standard_streams.h"
#include "platform/terminal/display.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/session.h"

namespace quentora {

class TerminalPlatform final : public Platform {
public:
    TerminalPlatform();
    // When exit_to_system did not run (an exception), the session still
    // gives the terminal back as the members go.
    ~TerminalPlatform() override = default;

    VideoState video_state() override { return display_.state(); }
    void set_video_mode(std::uint8_t mode, std::uint8_t rows) override;
    // One page, the terminal's own palette and no border to colour.
    void select_page(std::uint8_t) override {}
    void load_default_palette() override {}
    void scroll_up(Window window, std::uint8_t lines, std::uint8_t attr) override;
    void write_repeated(std::uint8_t row, std::uint8_t col, std::uint8_t ch, std::uint8_t attr,
                        std::uint16_t count) override;
    void set_cursor_position(std::uint8_t row, std::uint8_t col) override;
    void set_cursor_shape(CursorShape shape) override { display_.set_cursor_shape(shape); }
    void set_border(std::uint8_t) override {}
    VideoMemory& video_memory() override { return display_.memory(); }

    bool enhanced_keyboard() override { return true; }
    bool key_waiting() override;
    Key read_key() override;
    void flush_keyboard() override;

    bool handle_is_console(int handle) override;
    bool read_stdin(std::uint8_t& byte) override;
    void write_stdout(std::uint8_t byte) override;

    DosVersion dos_version() override { return {5, 0}; }
    std::vector<std::string> environment() override;
    bool break_checking() override { return break_checking_; }
    void set_break_checking(bool on) override { break_checking_ = on; }
    void install_handlers() override;
    // The terminal stays raw and the handlers stay in place until
    // exit_to_system has sent the last frame: given back earlier, a signal
    // in between would find the terminal half restored.
    void restore_handlers() override {}
    std::uint16_t image_segment() override;
    void exit_to_system(std::uint8_t status) override;

    FileResult<std::string> current_directory() override { return files_.current_directory(); }
    FileError check_drive() override { return files_.check_drive(); }
    FileResult<int> open_for_writing(const std::string& path) override;
    FileResult<int> create_file(const std::string& path) override;
    FileError close_file(int handle) override;
    FileResult<std::size_t> write_file(int handle, const std::uint8_t* data,
                                       std::size_t count) override {
        return files_.write_file(handle, data, count);
    }
    FileError seek_to_end(int handle) override { return files_.seek_to_end(handle); }
    bool is_disk_file(int handle) override { return files_.is_disk_file(handle); }
    FileError reserve_space(int handle, std::size_t bytes) override {
        return files_.reserve_space(handle, bytes);
    }
    FileError sync_file(int handle) override { return files_.sync_file(handle); }

private:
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
    bool break_checking_ = false;
    bool display_keys_;  // keys typed on the display's terminal can be read
    std::size_t stdin_unshown_ = SIZE_MAX;  // input bytes taken since the display was last shown
};

}  // namespace quentora
