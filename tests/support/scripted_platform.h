// A platform made of memory, for tests: video memory and a BIOS cursor, a
// keyboard fed from a script, standard input and output as strings, an
// in-memory file system that records every call and can be made to fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bios_display.h"
#include "platform/platform.h"
#include "platform/save_on_close.h"

namespace quentora {

// Raised when the program reads a key the script does not have.
struct ScriptExhausted : std::runtime_error {
    ScriptExhausted() : std::runtime_error("the key script is used up") {}
};

struct ScriptedFile {
    std::string content;
    bool read_only = false;
    bool directory = false;
    bool device = false;  // a character device rather than a disk file
};

// One file call, as the file system saw it.
struct FileCall {
    std::string op;      // "open", "create", "close", "cut", "write", "seek_end", "reserve", "sync"
    int handle = -1;
    std::string path;    // for open and create
    std::size_t count = 0;  // bytes asked to write or reserve
    FileError result = FileError::none;
};

class ScriptedPlatform : public Platform {
public:
    // A colour VGA display of `width` x `rows` in text mode, cursor at (0, 0).
    explicit ScriptedPlatform(int width = 80, int rows = 25);

    // ---- the script ----
    // Keys typed while the program waits: the first group is there before
    // the program asks; each later group arrives when it waits for a key
    // and none is left. All keys of one group count as typed ahead.
    void type(std::vector<Key> group) { key_groups.push_back(std::move(group)); }
    void type_text(std::string_view text);  // each character one group of its own

    VideoState video{};
    bool enhanced = true;
    // Every key read fails for good with this, as a keyboard that gives read errors.
    std::optional<FileError> keyboard_failure;
    bool stdin_console = true;
    bool stdout_console = true;
    std::string stdin_bytes;
    std::size_t stdin_pos = 0;
    std::string stdout_bytes;
    DosVersion version{5, 0};
    std::vector<std::string> env;
    std::uint16_t segment = 0x1A2B;

    // ---- what the program did ----
    VideoMemory memory;
    TeletypeCursor bios_cursor{};
    CursorShape shape = startup_cursor_shape;
    std::uint8_t border = 0;
    std::uint8_t page_selected = 0;
    int mode_sets = 0;
    int palette_loads = 0;
    int shape_calls = 0;
    int bells = 0;           // bells sounded on the console
    int keyboard_flushes = 0;
    int keys_read = 0;
    bool break_check = true;
    bool terminal_refused = false;  // taking the handlers over fails for good
    bool handlers = false;
    std::optional<std::uint8_t> exit_status;
    std::deque<Key> keys_waiting;                // typed ahead, not yet read
    std::deque<std::vector<Key>> key_groups;     // typed later

    // ---- the file system ----
    std::map<std::string, ScriptedFile> files;   // by full path
    std::string cwd = "/work";
    FileError cwd_error = FileError::none;
    FileError drive_error = FileError::none;
    std::size_t disk_capacity = std::numeric_limits<std::size_t>::max();  // bytes all files may hold
    bool can_reserve = true;
    int max_open = 8;
    // Saves an existing disk file by replacement rather than in place: what
    // is written goes to a new copy, which takes the file's place when it is
    // closed with content written and no failure answered on its handle.
    bool replaces = false;
    std::vector<FileCall> file_calls;
    // Consulted before each file call; an answer other than none fails it.
    std::function<FileError(const FileCall&)> fault;

    std::string file_content(const std::string& path) const;
    // The text of a display row (0-based), and its attributes.
    std::string row_text(int row) const;
    std::vector<std::uint8_t> row_attrs(int row) const;

    // ---- Platform ----
    VideoState video_state() override;
    void set_video_mode(std::uint8_t mode, std::uint8_t rows) override;
    void select_page(std::uint8_t page) override { page_selected = page; }
    void load_default_palette() override { ++palette_loads; }
    void scroll_up(Window window, std::uint8_t lines, std::uint8_t attr) override;
    void write_repeated(std::uint8_t row, std::uint8_t col, std::uint8_t ch, std::uint8_t attr,
                        std::uint16_t count) override;
    void set_cursor_position(std::uint8_t row, std::uint8_t col) override;
    void set_cursor_shape(CursorShape s) override;
    void set_border(std::uint8_t colour) override { border = colour; }
    VideoMemory& video_memory() override { return memory; }

    bool enhanced_keyboard() override { return enhanced; }
    bool key_waiting() override { return !keys_waiting.empty(); }
    Key read_key() override;
    void flush_keyboard() override;

    bool handle_is_console(int handle) override;
    bool read_stdin(std::uint8_t& byte) override;
    void write_stdout(std::uint8_t byte) override;

    DosVersion dos_version() override { return version; }
    std::vector<std::string> environment() override { return env; }
    bool break_checking() override { return break_check; }
    void set_break_checking(bool on) override { break_check = on; }
    void install_handlers() override {
        if (terminal_refused) throw DeviceFailure{};
        handlers = true;
    }
    void restore_handlers() override { handlers = false; }
    std::uint16_t image_segment() override { return segment; }
    void exit_to_system(std::uint8_t status) override { exit_status = status; }

    FileResult<std::string> current_directory() override;
    FileError check_drive() override;
    FileResult<int> open_for_writing(const std::string& path) override;
    FileResult<int> create_file(const std::string& path) override;
    FileError close_file(int handle) override;
    FileError cut_file(int handle) override;
    FileResult<std::size_t> write_file(int handle, const std::uint8_t* data,
                                       std::size_t count) override;
    FileError seek_to_end(int handle) override;
    bool is_disk_file(int handle) override;
    FileError reserve_space(int handle, std::size_t bytes) override;
    FileError sync_file(int handle) override;

private:
    struct OpenFile : SaveOnClose {
        std::string path;
        std::size_t position = 0;
        std::optional<std::string> copy;  // the new content of a replacement
    };
    FileError record(FileCall call);
    // Notes a failure answered on an open handle, for a replacement.
    FileError answer(int handle, FileError error);
    // What a handle writes: its replacement's copy or the file itself.
    std::string& written_content(OpenFile& open);
    std::size_t used_space() const;

    std::map<int, OpenFile> open_;
    int next_handle_ = 5;
};

}  // namespace quentora
