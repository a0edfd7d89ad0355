// The machine the program stands on: a PC text display with its video BIOS,
// the BIOS keyboard, DOS's standard handles, process services, and the file
// services of file_services.h. Everything above src/platform sees the host
// only through this interface; the terminal implementation and the
// scripted one (for tests) provide it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_services.h"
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

// Thrown by a platform call when a device the program cannot go on without
// fails for good (the keyboard's terminal gives read errors, the terminal
// cannot be put into raw mode). The program reports it as the failure the
// device table gives for `error`.
struct DeviceFailure {
    FileError error = FileError::device_error;
};

struct DosVersion {
    std::uint8_t major = 5;
    std::uint8_t minor = 0;
};

// The block a redirected standard input is read in, when it is a file, and
// a redirected standard output is written in.
inline constexpr std::size_t stream_block = 4096;

inline constexpr char path_separator = '/';
// The longest full path the host accepts, without its terminating NUL.
inline constexpr std::size_t max_path_length = 4095;

class Platform : public FileServices {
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
};

}  // namespace quentora
