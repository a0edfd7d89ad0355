// The program in a pseudo-terminal of a given size, its output read into
// libvterm (which answers nothing back), keys typed as a terminal sends them.
// Rows and columns are 1-based, as the program counts them.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "harness/child_process.h"
#include "support/without_bce.h"

struct VTerm;
struct VTermScreen;

namespace e2e {

struct Pos {
    int row = 0;
    int col = 0;
    bool operator==(const Pos&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Pos& p);

// PC colour number 0..15 as the program means it; -1 for the terminal's
// default colour, -2 for anything else (256-colour index, unknown RGB).
using PcColour = int;

class PtySession {
public:
    PtySession(const Command& command, int rows = 25, int cols = 80);
    ~PtySession();  // kills the child if it still runs
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    // From now on the terminal erases and scrolls in its default background,
    // not the current one, as GNU screen does by default.
    void without_background_colour_erase() { without_bce_.emplace(); }

    // ---- input ----
    void type(std::string_view bytes);  // raw bytes, e.g. "\x1b[D" for Left
    void send_signal(int sig);
    // Closes the terminal's other side, as a terminal emulator that is
    // closed or a connection that drops; the screen stays as it was.
    void close_terminal();
    // The terminal takes a new size, as when its window is resized.
    void resize(int rows, int cols);
    // Bytes shown on the terminal by someone else (e.g. "\x1b[2J" from a
    // shell while the program is stopped), after all it has read so far.
    void scribble(std::string_view bytes);

    // ---- waiting (output is read all the while) ----
    // Until `condition` holds; fails with a screen dump when the deadline
    // passes or the program ends first.
    testing::AssertionResult wait_for(const std::function<bool()>& condition,
                                      std::string_view what,
                                      std::chrono::milliseconds timeout = default_timeout);
    testing::AssertionResult wait_for_row(int row, std::string_view text,
                                          std::chrono::milliseconds timeout = default_timeout);
    testing::AssertionResult wait_for_cursor(Pos pos,
                                             std::chrono::milliseconds timeout = default_timeout);
    // Until the program has switched the terminal out of canonical mode.
    testing::AssertionResult wait_for_raw_mode(std::chrono::milliseconds timeout = default_timeout);
    // Until the program has ended and everything it wrote has been read.
    testing::AssertionResult wait_for_exit(std::chrono::milliseconds timeout = default_timeout);
    // Until the output has been quiet for `quiet` (for a program that is
    // about to discard typed-ahead keys: type only once it sits waiting).
    void settle(std::chrono::milliseconds quiet = 150ms);

    // ---- the screen ----
    int rows() const { return rows_; }
    int cols() const { return cols_; }
    std::string row_text(int row) const;  // UTF-8, every cell, blanks included
    std::string line(int row) const;      // row_text without trailing blanks
    char32_t glyph(int row, int col) const;
    PcColour fg(int row, int col) const;
    PcColour bg(int row, int col) const;
    Pos cursor() const;
    bool cursor_visible() const { return cursor_visible_; }
    // The cursor's look as libvterm keeps it (VTERM_PROP_CURSORSHAPE_*, blinking).
    std::pair<int, bool> cursor_look() const { return {cursor_shape_, cursor_blink_}; }
    bool alternate_screen_seen() const { return altscreen_seen_; }
    // The keypad mode the output asked for last: application (ESC =) or,
    // also when it never asked, normal (ESC >).
    bool application_keypad() const;
    int bells() const { return bells_; }
    const std::string& output() const { return raw_; }  // every byte read so far
    std::string dump() const;

    // ---- the process and the terminal ----
    bool running() const { return !ended_; }
    ExitStatus status() const { return status_; }
    pid_t pid() const { return pid_; }
    const termios& termios_before() const { return before_; }
    termios termios_now() const;
    // Input the program left unread in the terminal, after it ended.
    std::string unread_input();

private:
    bool pump(std::chrono::milliseconds wait);  // true when bytes arrived
    void reap();
    void drain();
    testing::AssertionResult failure(std::string_view what) const;

    friend struct VtermCallbacks;

    int rows_, cols_;
    int master_ = -1;
    int slave_ = -1;  // kept open: termios stays readable after the child ends
    pid_t pid_ = -1;
    bool ended_ = false;
    ExitStatus status_;
    termios before_{};
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    bool cursor_visible_ = true;
    int cursor_shape_ = 0;
    bool cursor_blink_ = false;
    bool altscreen_seen_ = false;
    int bells_ = 0;
    std::string raw_;
    std::optional<quentora::test::WithoutBce> without_bce_;
    std::chrono::steady_clock::time_point last_output_;
};

// Termios as text, field by field, so a difference shows where it is.
std::string describe(const termios& t);

}  // namespace e2e
