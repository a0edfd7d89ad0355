// The machine the program stands on: a PC text display with its video BIOS,
// the BIOS keyboard, DOS's standard handles, file services and process
// services. Everything above src/platform sees the host only through this
// interface; the terminal implementation and the scripted one (for tests)
// provide it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/video_memory.h"

namespace quentora {

// A key as the BIOS keyboard read gives it: character code and scan code.
// (0, 0) is Ctrl-Break; (0, scan) and, with the enhanced read, (E0h, scan)
// are extended keys.
struct Key {
    std::uint8_t ch = 0;
    std::uint8_t scan = 0;
    bool operator==(const Key&) const = default;
};

// Cursor shape in BIOS scan lines. Bit 5 of start set means hidden.
struct CursorShape {
    std::uint8_t start = 6;
    std::uint8_t end = 7;
    bool operator==(const CursorShape&) const = default;
};
inline constexpr CursorShape hidden_cursor_shape{0x27, 0x07};

enum class Adapter : std::uint8_t { mda, hercules, cga, ega, mcga, vga };
enum class Monitor : std::uint8_t { monochrome, colour_200_line, enhanced_colour, analog_colour };

// What the video BIOS reports about the display as found at start-up.
struct VideoState {
    std::uint8_t mode = 3;                 // 0..3 and 7 are text modes; anything else is graphics
    std::uint8_t width = 80;               // columns
    std::optional<std::uint8_t> last_row;  // rows - 1 from the font information; empty when not answered
    std::uint8_t page = 0;                 // page shown
    Adapter adapter = Adapter::vga;
    Monitor monitor = Monitor::analog_colour;
    std::uint8_t cursor_row = 0;           // 0-based
    std::uint8_t cursor_col = 0;           // 0-based
    CursorShape cursor_shape{};
};

// A 0-based, inclusive block of display cells.
struct Window {
    std::uint8_t top = 0;
    std::uint8_t left = 0;
    std::uint8_t bottom = 0;
    std::uint8_t right = 0;
};

// The host's answer to a file call, in DOS's terms: the DOS answer, or the
// critical error a device reported, or the extended error that refines
// "access denied". The host maps its own errors onto these in one table.
enum class FileError : std::uint8_t {
    none,
    not_found,          // DOS 2
    path_not_found,     // DOS 3
    too_many_open,      // DOS 4
    access_denied,      // DOS 5: read-only file, directory, not permitted
    sharing_violation,  // DOS 5 with extended error 20h/21h: busy or locked elsewhere
    directory_full,     // DOS 5 on create with extended error 52h
    disk_full,          // no space for data (a write then returns a short count)
    drive_unavailable,  // the drive or the current directory cannot be reached
    write_protected,    // critical error 0
    unit_unknown,       // critical error 1
    not_ready,          // critical error 2
    media_unknown,      // critical error 7
    write_fault,        // critical error 0Ah
    device_error,       // any other critical error (an I/O error)
    other,              // any other refusal
};

// Thrown by a platform call when a device the program cannot go on without
// fails for good (the keyboard's terminal gives read errors, the terminal
// cannot be put into raw mode). The program reports it as the failure the
// device table gives for `error`.
struct DeviceFailure {
    FileError error = FileError::device_error;
};

template <typename T>
struct FileResult {
    T value{};
    FileError error = FileError::none;
    bool ok() const { return error == FileError::none; }
};

struct DosVersion {
    std::uint8_t major = 5;
    std::uint8_t minor = 0;
};

inline constexpr char path_separator = '/';
// The longest full path the host accepts, without its terminating NUL.
inline constexpr std::size_t max_path_length = 4095;

class Platform {
public:
    virtual ~Platform() = default;

    // ---- Video BIOS and text video memory (rows and columns 0-based) ----
    virtual VideoState video_state() = 0;
    // Sets a text mode with the given row count; the display is cleared.
    virtual void set_video_mode(std::uint8_t mode, std::uint8_t rows) = 0;
    virtual void select_page(std::uint8_t page) = 0;
    virtual void load_default_palette() = 0;
    // Scrolls the window up by `lines`, filling with blanks in `attr`;
    // 0 lines blanks the whole window.
    virtual void scroll_up(Window window, std::uint8_t lines, std::uint8_t attr) = 0;
    // INT 10h 09h: `count` copies of the character from (row, col) onwards.
    virtual void write_repeated(std::uint8_t row, std::uint8_t col, std::uint8_t ch,
                                std::uint8_t attr, std::uint16_t count) = 0;
    virtual void set_cursor_position(std::uint8_t row, std::uint8_t col) = 0;
    virtual void set_cursor_shape(CursorShape shape) = 0;
    virtual void set_border(std::uint8_t colour) = 0;
    // The cells of the page shown, for direct writing.
    virtual VideoMemory& video_memory() = 0;

    // ---- BIOS keyboard ----
    virtual bool enhanced_keyboard() = 0;
    virtual bool key_waiting() = 0;
    virtual Key read_key() = 0;  // waits for a key
    virtual void flush_keyboard() = 0;

    // ---- DOS standard handles (0 = input, 1 = output) ----
    virtual bool handle_is_console(int handle) = 0;
    // One byte of standard input; false at the end of the input.
    virtual bool read_stdin(std::uint8_t& byte) = 0;
    // One byte to standard output. When it is the console the byte is shown
    // as DOS's console shows it: at the BIOS cursor, CR and LF moving it,
    // 07h sounding the bell. Failures are not reported.
    virtual void write_stdout(std::uint8_t byte) = 0;

    // ---- DOS process services ----
    virtual DosVersion dos_version() = 0;
    virtual std::vector<std::string> environment() = 0;
    virtual bool break_checking() = 0;
    virtual void set_break_checking(bool on) = 0;
    // Takes over Ctrl-C, the critical-error callback and the fault vectors;
    // on a terminal, puts it into raw mode and installs the signal handlers.
    virtual void install_handlers() = 0;
    virtual void restore_handlers() = 0;
    // The paragraph the program image was loaded at (first group of a
    // failure report's address).
    virtual std::uint16_t image_segment() = 0;
    // Last act of the program: the display is final, the status goes to the
    // system once the caller unwinds.
    virtual void exit_to_system(std::uint8_t status) = 0;

    // ---- DOS file services ----
    //
    // Saving a file: open_for_writing (after create_file when there is
    // none), reserve_space, the cut and the data through write_file,
    // seek_to_end, sync_file, close_file. The host either replaces the file
    // as a whole or writes it in place, as it sees fit for that file:
    // - Replaced: the handle writes a new file that takes the old one's
    //   place, in one step, when close_file closes it. Until then the file
    //   keeps its old content, and after a failure, an ending signal or a
    //   crash at any moment it holds the old content or the new, never a
    //   mix. The file keeps its permissions, owner and group, and all
    //   else the host keeps of it (access lists, attributes, flags), and a
    //   link naming it keeps pointing at it. The host replaces only where
    //   it can give the new file all of that and nothing else others see
    //   of the file changes (e.g. not a file with other hard links, a mount
    //   point, nor a device).
    // - In place: as DOS does, every call acts on the file itself, except
    //   that the host may take room for growth at reserve_space and make
    //   the cut only once the writes are done (at seek_to_end, sync_file or
    //   close_file, at the position then, once new bytes went over the old
    //   ones; a cut that fails is tried again at the next of them, and a
    //   file with nothing written over it keeps its content), so that the
    //   old content's room is never given up before the new content is in
    //   it.
    // A replacement that finds no room beside the old file, or no rename,
    // may go in place before anything of the old file has changed.
    // The calls answer in the same terms either way.
    virtual FileResult<std::string> current_directory() = 0;
    virtual FileError check_drive() = 0;
    // Opens the existing file for writing without changing it: every
    // refusal (read-only, a directory, locked elsewhere, a read-only disk,
    // no such path) comes here, before anything is written. The file
    // create_file made is opened whatever permissions it was given.
    virtual FileResult<int> open_for_writing(const std::string& path) = 0;
    // Creates an empty file with the host's permissions for new files.
    virtual FileResult<int> create_file(const std::string& path) = 0;
    // Closing a replacement that had content written (the cut counts) and
    // saw no call on its handle answer an error (nor a write a short count)
    // first flushes the new file to the disk, then puts it in the old one's
    // place; an error here means the old content stayed, but for a device
    // that fails while the content goes in place after a refused rename. Closing any other
    // replacement drops it: the file keeps its old content and the answer
    // is none.
    virtual FileError close_file(int handle) = 0;
    // Writes at the file position. A count of 0 cuts the file there.
    // A short count with no error means the disk is full.
    virtual FileResult<std::size_t> write_file(int handle, const std::uint8_t* data,
                                               std::size_t count) = 0;
    virtual FileError seek_to_end(int handle) = 0;
    virtual bool is_disk_file(int handle) = 0;
    // Reserves room for `bytes` of content from the start of the file
    // without changing its content; none when the file system cannot
    // reserve and the host has no other way.
    virtual FileError reserve_space(int handle, std::size_t bytes) = 0;
    // Flushes the file's data to the disk.
    virtual FileError sync_file(int handle) = 0;
};

}  // namespace quentora
