// What the platform is on every host the program runs on, whichever
// backend shows it: the video BIOS on the display's own video memory and
// cursor, the DOS answers that are the same everywhere, and the file
// services handed to the host's files. A backend's platform adds the
// keyboard, the standard handles and the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/bios_display.h"
#include "platform/file_services.h"
#include "platform/platform.h"

namespace quentora {

class HostPlatform : public Platform {
public:
    VideoState video_state() final { return shown_display().state(); }
    void set_video_mode(std::uint8_t mode, std::uint8_t rows) final { shown_display().set_mode(mode, rows); }
    // One page, the host's own palette and no border to colour.
    void select_page(std::uint8_t) final {}
    void load_default_palette() final {}
    void scroll_up(Window window, std::uint8_t lines, std::uint8_t attr) final {
        shown_display().memory().scroll_up(window, lines, attr);
    }
    void write_repeated(std::uint8_t row, std::uint8_t col, std::uint8_t ch, std::uint8_t attr,
                        std::uint16_t count) final {
        shown_display().memory().write_repeated(row, col, Cell{ch, attr}, count);
    }
    void set_cursor_position(std::uint8_t row, std::uint8_t col) final {
        shown_display().set_cursor_position(row, col);
    }
    void set_cursor_shape(CursorShape shape) final { shown_display().set_cursor_shape(shape); }
    void set_border(std::uint8_t) final {}
    VideoMemory& video_memory() final { return shown_display().memory(); }

    bool enhanced_keyboard() final { return true; }

    DosVersion dos_version() final { return {5, 0}; }
    bool break_checking() final { return break_checking_; }
    void set_break_checking(bool on) final { break_checking_ = on; }
    // The terminal or console stays as taken, and the handlers in place,
    // until exit_to_system has shown the last frame: given back earlier, a
    // signal in between would find it half restored.
    void restore_handlers() final {}
    std::uint16_t image_segment() final { return program_segment; }

    FileResult<std::string> current_directory() final { return host_files().current_directory(); }
    FileError check_drive() final { return host_files().check_drive(); }
    FileResult<int> open_for_writing(const std::string& path) final {
        return host_files().open_for_writing(path);
    }
    FileResult<int> create_file(const std::string& path) final { return host_files().create_file(path); }
    FileError close_file(int handle) final { return host_files().close_file(handle); }
    FileError cut_file(int handle) final { return host_files().cut_file(handle); }
    FileResult<std::size_t> write_file(int handle, const std::uint8_t* data,
                                       std::size_t count) final {
        return host_files().write_file(handle, data, count);
    }
    FileError seek_to_end(int handle) final { return host_files().seek_to_end(handle); }
    bool is_disk_file(int handle) final { return host_files().is_disk_file(handle); }
    FileError reserve_space(int handle, std::size_t bytes) final {
        return host_files().reserve_space(handle, bytes);
    }
    FileError sync_file(int handle) final { return host_files().sync_file(handle); }

protected:
    HostPlatform() = default;
    // The backend's own display and files, which it keeps as long as it is.
    virtual BiosDisplay& shown_display() = 0;
    virtual FileServices& host_files() = 0;

private:
    // Where a report says the program image was loaded; any fixed paragraph.
    static constexpr std::uint16_t program_segment = 0x0C5A;

    bool break_checking_ = false;
};

}  // namespace quentora
