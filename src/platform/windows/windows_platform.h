// The platform on the Win32 console: the display drawn into the console
// window from video memory before every wait, keys read from the console
// input, the standard handles and files through the Win32 API. It sees the
// system only through the API interfaces, so tests run it on fakes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/host_platform.h"
#include "platform/windows/console_display.h"
#include "platform/windows/console_keyboard.h"
#include "platform/windows/console_signals.h"
#include "platform/windows/system_api.h"
#include "platform/windows/win32_files.h"

namespace quentora {

class WindowsPlatform final : public HostPlatform {
public:
    WindowsPlatform(ConsoleApi& console, ProcessApi& process, FileApi& files,
                    ConsoleSignals& signals, std::function<void(const std::string&)> aside_changed = {});
    // When exit_to_system did not run (an exception), the console is still
    // given back.
    ~WindowsPlatform() override;

    bool key_waiting() override;
    Key read_key() override;
    void flush_keyboard() override;

    bool handle_is_console(int handle) override { return process_.is_console(handle); }
    bool read_stdin(std::uint8_t& byte) override;
    void write_stdout(std::uint8_t byte) override;

    // Names in upper case, as DOS's SET makes them: Windows matches names
    // without regard to case, so "no87" is NO87 here.
    std::vector<std::string> environment() override;
    void install_handlers() override { keyboard_.take(); }
    void exit_to_system(std::uint8_t status) override;

private:
    BiosDisplay& shown_display() override { return display_; }
    FileServices& host_files() override { return files_; }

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
    bool given_back_ = false;
};

}  // namespace quentora
