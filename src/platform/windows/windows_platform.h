// The platform on the Win32 console: the display drawn into the console
// window from video memory before every wait, keys read from the console
// input, the standard handles and files through the Win32 API. It sees the
// system only through the API interfaces, so tests run it on fakes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/windows/console_display.h"
#include "platform/windows/console_keyboard.h"
#include "platform/windows/console_signals.h"
#include "platform/windows/system_api.h"
#include "platform/windows/win32_files.h"

namespace quentora {

class WindowsPlatform final : public Platform {
public:
    WindowsPlatform(ConsoleApi& console, ProcessApi& process, FileApi& files,
                    ConsoleSignals& signals, std::function<void(const std::string&)> aside_changed = {});
    // When exit_to_system did not run (an exception), the console is still
    // given back.
    ~WindowsPlatform() override;

    VideoState video_state() override { return display_.state(); }
    void set_video_mode(std::uint8_t mode, std::uint8_t rows) override { display_.set_mode(mode, rows); }
    // One page, the console's own palette and no border to colour.
    void select_page(std::uint8_t) override {}
    void load_default_palette() override {}
    void scroll_up(Window window, std::uint8_t lines, std::uint8_t attr) override;
    void write_repeated(std::uint8_t row, std::uint8_t col, std::uint8_t ch, std::uint8_t attr,
                        std::uint16_t count) override;
    void set_cursor_position(std::uint8_t row, std::uint8_t col) override {
        display_.set_cursor_position(row, col);
    }
    void set_cursor_shape(CursorShape shape) override { display_.set_cursor_shape(shape); }
    void set_border(std::uint8_t) override {}
    VideoMemory& video_memory() override { return display_.memory(); }

    bool enhanced_keyboard() override { return true; }
    bool key_waiting() override;
    Key read_key() override;
    void flush_keyboard() override;

    bool handle_is_console(int handle) override { return process_.is_console(handle); }
    bool read_stdin(std::uint8_t& byte) override;
    void write_stdout(std::uint8_t byte) override;

    DosVersion dos_version() override { return {5, 0}; }
    // Names in upper case, as DOS's SET makes them: Windows matches names
    // without regard to case, so "no87" is NO87 here.
    std::vector<std::string> environment() override;
    bool break_checking() override { return break_checking_; }
    void set_break_checking(bool on) override { break_checking_ = on; }
    void install_handlers() override { keyboard_.take(); }
    // The console stays as taken until exit_to_system has drawn the last frame.
    void restore_handlers() override {}
    std::uint16_t image_segment() override;
    void exit_to_system(std::uint8_t status) override;

    FileResult<std::string> current_directory() override { return files_.current_directory(); }
    FileError check_drive() override { return files_.check_drive(); }
    FileResult<int> open_for_writing(const std::string& path) override {
        return files_.open_for_writing(path);
    }
    FileResult<int> create_file(const std::string& path) override { return files_.create_file(path); }
    FileError close_file(int handle) override { return files_.close_file(handle); }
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
    // Brings the window up to date before the program waits.
    void show();
    void read_keys();
    void flush_stdout();
    void give_back();

    ProcessApi& process_;
    ConsoleDisplay display_;
    ConsoleKeyboard keyboard_;
    Win32Files files_;
    bool stdout_console_;
    std::vector<std::uint8_t> stdin_buffer_;
    std::size_t stdin_pos_ = 0;
    std::size_t stdin_block_ = 0;  // bytes a read of standard input asks for; 0 until the first
    std::vector<std::uint8_t> stdout_buffer_;
    bool break_checking_ = false;
    bool given_back_ = false;
};

}  // namespace quentora
