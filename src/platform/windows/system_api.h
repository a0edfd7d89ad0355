// The Win32 calls the backend makes, behind small interfaces: the real ones
// (win32/apis.h) call the console and file API, tests put fakes in
// their place for what wine cannot show (Ctrl-Break, resizing, the caret's
// shape, ENHANCED_KEY, lock and write-protect errors, full disks).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/windows/console_types.h"

namespace quentora {

// The console the program runs in. Every call answers false when the
// console refuses, as the API does.
class ConsoleApi {
public:
    virtual ~ConsoleApi() = default;

    // ---- output ----
    virtual bool has_output() = 0;  // a console screen buffer exists
    virtual bool screen_info(ScreenInfo& info) = 0;
    // A block of cells, row by row, `region` its place in the buffer.
    virtual bool write_cells(const std::vector<ConsoleCell>& cells, ConsoleRect region) = 0;
    virtual bool set_cursor_position(int col, int row) = 0;
    virtual bool cursor_info(CursorInfo& info) = 0;
    virtual bool set_cursor_info(const CursorInfo& info) = 0;
    virtual bool set_text_attribute(std::uint16_t attr) = 0;
    // Clears what the window shows and puts the host's own cursor home,
    // where a console that renders onto a terminal believes it is.
    virtual void clear_window() = 0;
    virtual void beep() = 0;

    // ---- input ----
    virtual bool has_input() = 0;
    virtual bool input_mode(std::uint32_t& mode) = 0;
    virtual bool set_input_mode(std::uint32_t mode) = 0;
    virtual std::size_t pending_input() = 0;
    // Reads what is pending without waiting; false when the input is gone.
    virtual bool read_input(std::vector<ConsoleInput>& records) = 0;
    // Waits for input or for a console control event; false when the
    // input is gone.
    virtual bool wait_for_input() = 0;
    virtual void flush_input() = 0;
};

// The process: its standard handles and its environment.
class ProcessApi {
public:
    virtual ~ProcessApi() = default;
    // The console's own test: the handle is a console (a file, a pipe or
    // NUL is not).
    virtual bool is_console(int handle) = 0;
    // Waits for bytes of standard input; 0 at its end or on a failure.
    virtual std::size_t read_stdin(std::uint8_t* data, std::size_t count) = 0;
    // Standard input is a disk file, whose position can be moved back.
    virtual bool stdin_is_file() = 0;
    // Moves standard input's position back by `count` bytes; false when it cannot.
    virtual bool unread_stdin(std::size_t count) = 0;
    // Writes bytes to standard output when it is not the console.
    virtual void write_stdout(const std::uint8_t* data, std::size_t count) = 0;
    // NAME=value strings, UTF-8.
    virtual std::vector<std::string> environment() = 0;
};

// A Win32 file handle as a number; `no_file` for INVALID_HANDLE_VALUE.
using FileHandle = std::uintptr_t;
inline constexpr FileHandle no_file = ~FileHandle{0};

// What a file call answered: a value, or the GetLastError() code.
template <typename T>
struct Win32Result {
    T value{};
    std::uint32_t error = 0;
    bool ok() const { return error == 0; }
};

// FILE_ATTRIBUTE_* bits the save looks at.
namespace file_attribute {
inline constexpr std::uint32_t read_only = 0x0001;
inline constexpr std::uint32_t hidden = 0x0002;
inline constexpr std::uint32_t system = 0x0004;
inline constexpr std::uint32_t directory = 0x0010;
inline constexpr std::uint32_t archive = 0x0020;
inline constexpr std::uint32_t reparse_point = 0x0400;  // a symbolic link or junction
}  // namespace file_attribute

// The file API. Paths are UTF-8; the real API converts them.
class FileApi {
public:
    virtual ~FileApi() = default;

    virtual Win32Result<std::string> current_directory() = 0;
    virtual std::uint32_t check_drive() = 0;  // 0: the current drive answers
    virtual Win32Result<std::uint32_t> attributes(const std::string& path) = 0;
    virtual std::uint32_t set_attributes(const std::string& path, std::uint32_t attributes) = 0;
    // GENERIC_WRITE, others may read; the file must exist.
    virtual Win32Result<FileHandle> open_existing(const std::string& path) = 0;
    // GENERIC_WRITE; opens the file when it exists, creates it otherwise.
    virtual Win32Result<FileHandle> open_always(const std::string& path) = 0;
    // GENERIC_WRITE; fails with 80 or 183 when the name is taken. Others
    // may read and delete it (an ending console can drop it by name).
    virtual Win32Result<FileHandle> create_new(const std::string& path) = 0;
    virtual bool is_disk(FileHandle file) = 0;
    // How many names the file has (GetFileInformationByHandle); 1 when it
    // cannot tell.
    virtual std::uint32_t link_count(FileHandle file) = 0;
    virtual Win32Result<std::size_t> write(FileHandle file, const std::uint8_t* data,
                                           std::size_t count) = 0;
    virtual std::uint32_t cut_at_position(FileHandle file) = 0;  // SetEndOfFile
    virtual std::uint32_t seek_to_end(FileHandle file) = 0;
    // Reserves room without changing the size (FileAllocationInfo).
    virtual std::uint32_t reserve(FileHandle file, std::size_t bytes) = 0;
    virtual std::uint32_t flush(FileHandle file) = 0;
    virtual std::uint32_t close(FileHandle file) = 0;
    // Puts `from` in the place of `to` in one step, `to` keeping its
    // security and attributes.
    virtual std::uint32_t replace(const std::string& from, const std::string& to) = 0;
    virtual std::uint32_t remove(const std::string& path) = 0;
    virtual std::uint32_t process_id() = 0;
};

}  // namespace quentora
