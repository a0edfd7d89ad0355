// The API interfaces on the real Win32 console (console_api.cpp),
// standard handles (process_api.cpp) and file system (file_api.cpp).
// Only the files of this folder see <windows.h>.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/windows/system_api.h"

namespace quentora {

class Win32Console final : public ConsoleApi {
public:
    // The console's screen buffer (CONOUT$, even when standard output is
    // redirected, as the display belongs on the console the user sits at)
    // and its input when standard input is the console.
    Win32Console();
    ~Win32Console() override;
    Win32Console(const Win32Console&) = delete;
    Win32Console& operator=(const Win32Console&) = delete;

    // Ends a wait_for_input: the control handler calls it, from its thread.
    static void wake();
    // What the console had before the program changed it, put back from
    // the control handler when the console goes away.
    void restore_originals();

    bool has_output() override;
    bool screen_info(ScreenInfo& info) override;
    bool write_cells(const std::vector<ConsoleCell>& cells, ConsoleRect region) override;
    bool set_cursor_position(int col, int row) override;
    bool cursor_info(CursorInfo& info) override;
    bool set_cursor_info(const CursorInfo& info) override;
    bool set_text_attribute(std::uint16_t attr) override;
    void clear_window() override;
    void beep() override;

    bool has_input() override;
    bool input_mode(std::uint32_t& mode) override;
    bool set_input_mode(std::uint32_t mode) override;
    std::size_t pending_input() override;
    bool read_input(std::vector<ConsoleInput>& records) override;
    bool wait_for_input() override;
    void flush_input() override;

private:
    void* out_;  // HANDLE
    void* in_;
    std::optional<std::uint32_t> original_input_mode_;
    std::optional<CursorInfo> original_caret_;
    std::optional<std::uint16_t> original_attributes_;
};

class Win32Process final : public ProcessApi {
public:
    bool is_console(int handle) override;
    std::size_t read_stdin(std::uint8_t* data, std::size_t count) override;
    bool stdin_is_file() override;
    bool unread_stdin(std::size_t count) override;
    void write_stdout(const std::uint8_t* data, std::size_t count) override;
    std::vector<std::string> environment() override;
};

class Win32FileApi final : public FileApi {
public:
    Win32Result<std::string> current_directory() override;
    std::uint32_t check_drive() override;
    Win32Result<std::uint32_t> attributes(const std::string& path) override;
    std::uint32_t set_attributes(const std::string& path, std::uint32_t attributes) override;
    Win32Result<FileHandle> open_existing(const std::string& path) override;
    Win32Result<FileHandle> open_always(const std::string& path) override;
    Win32Result<FileHandle> create_new(const std::string& path) override;
    bool is_disk(FileHandle file) override;
    std::uint32_t link_count(FileHandle file) override;
    Win32Result<std::size_t> write(FileHandle file, const std::uint8_t* data,
                                   std::size_t count) override;
    std::uint32_t cut_at_position(FileHandle file) override;
    std::uint32_t seek_to_end(FileHandle file) override;
    std::uint32_t reserve(FileHandle file, std::size_t bytes) override;
    std::uint32_t flush(FileHandle file) override;
    std::uint32_t close(FileHandle file) override;
    std::uint32_t replace(const std::string& from, const std::string& to) override;
    std::uint32_t remove(const std::string& path) override;
    std::uint32_t process_id() override;
};

}  // namespace quentora
