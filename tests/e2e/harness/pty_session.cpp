/*
 * Runs a command on the slave side of a pseudo-terminal and feeds what it writes into a libvterm
 * screen that the tests query. The master side is read only in pump(), which also notices the
 * child's end. The waiting functions call it in a loop, and resizing, scribbling and closing call
 * it first so that earlier output is handled before the change. Queries therefore see the screen
 * as of the last pump. Public rows and columns start at 1, libvterm's at 0.
 */
#include "harness/pty_session.h"

#include "support/screen_texts.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cstdio>
#include <sstream>
#include <stdexcept>

namespace e2e {

std::ostream& operator<<(std::ostream& os, const Pos& p) {
    return os << "(row " << p.row << ", col " << p.col << ")";
}

// libvterm calls these from inside vterm_input_write, with the session given at registration as
// `user`; returning 1 marks the event as handled.
struct VtermCallbacks {
    static int settermprop(VTermProp prop, VTermValue* val, void* user) {
        auto* s = static_cast<PtySession*>(user);
        if (prop == VTERM_PROP_CURSORVISIBLE) s->cursor_visible_ = val->boolean != 0;
        // Set once and not cleared when the program leaves the alternate screen, so it can still
        // be asked after the end.
        if (prop == VTERM_PROP_ALTSCREEN && val->boolean) s->altscreen_seen_ = true;
        if (prop == VTERM_PROP_CURSORSHAPE) s->cursor_shape_ = val->number;
        if (prop == VTERM_PROP_CURSORBLINK) s->cursor_blink_ = val->boolean != 0;
        return 1;
    }
    static int bell(void* user) {
        ++static_cast<PtySession*>(user)->bells_;
        return 1;
    }
    // Static because libvterm keeps a pointer to the table instead of copying it.
    static constexpr VTermScreenCallbacks table{
        .damage = nullptr,
        .moverect = nullptr,
        .movecursor = nullptr,
        .settermprop = settermprop,
        .bell = bell,
        .resize = nullptr,
        .sb_pushline = nullptr,
        .sb_popline = nullptr,
    };
};

namespace {

// libvterm answers queries such as a cursor position request through this callback. Dropping the
// answers keeps them from reaching the child as typed input.
void discard_answers(const char*, size_t, void*) {}

// The descriptor closes at exec, so the program does not inherit it beside its standard streams.
void set_cloexec(int fd) { fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC); }

// Encodes one code point in one to four bytes: U+00E9 takes the second branch and becomes C3 A9.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// ANSI colour order (red = 1, blue = 4) back to the PC's (blue = 1, red = 4).
PcColour pc_from_ansi(int ansi) {
    if (ansi < 0 || ansi > 15) return -2;
    const int low = ansi & 7;
    // Bits 0 and 2 change places, green and brightness stay: ANSI 14 (8+4+2) becomes PC 11
    // (8+2+1).
    return (ansi & 8) | ((low & 1) << 2) | (low & 2) | ((low & 4) >> 2);
}

std::string escaped(std::string_view bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        // Doubled, so that a printed backslash cannot be mistaken for the start of a \x1b style
        // escape.
        if (c == '\\') {
            out += "\\\\";
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        }
    }
    return out;
}

}  // namespace

PtySession::PtySession(const Command& command, int rows, int cols) : rows_(rows), cols_(cols) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0)
        throw std::runtime_error("openpty failed");
    set_cloexec(master_);
    set_cloexec(slave_);
    // Non-blocking, so that pump() can read until nothing is left and type() gets control back
    // when the terminal takes no more input.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    // Taken before the fork, while the child cannot yet have changed anything.
    tcgetattr(slave_, &before_);

    vt_ = vterm_new(rows, cols);
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(vt_, discard_answers, nullptr);
    screen_ = vterm_obtain_screen(vt_);
    // Without this, libvterm's screen layer refuses the switch to the alternate buffer.
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_set_callbacks(screen_, &VtermCallbacks::table, this);
    vterm_screen_reset(screen_, 1);

    // Built before the fork, so that the child only has to call exec() on it.
    const ExecImage image(command);
    last_output_ = std::chrono::steady_clock::now();
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        // A new session starts without a controlling terminal, and only a session leader can take
        // one with TIOCSCTTY. When the command asks for none, the child stays without.
        setsid();
        if (command.controlling_terminal) ioctl(slave_, TIOCSCTTY, 0);
        const int fds[3] = {command.stdin_path ? open_stdin(*command.stdin_path) : slave_,
                            command.stdout_path ? open_stdout(*command.stdout_path) : slave_,
                            slave_};
        // _exit skips the exit handlers and the stdio buffers that the child copied from the test
        // process.
        if (!install_stdio(fds)) _exit(125);
        image.exec();
    }
}

PtySession::~PtySession() {
    // Once the child has been reaped its pid may belong to another process, so it is signalled
    // only before that. SIGKILL also ends a stopped child, so the waitpid returns.
    if (!ended_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    close(slave_);
    vterm_free(vt_);
}

// A write may take only part of the bytes; the loop goes on with the rest until the terminal has
// taken them all.
void PtySession::type(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(master_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<size_t>(n));
        } else {
            pump(5ms);  // the program is not reading: keep its output flowing
        }
    }
}

// Reaches the child process alone, not its process group.
void PtySession::send_signal(int sig) { kill(pid_, sig); }

void PtySession::close_terminal() {
    // What the program has written so far cannot be read once the master is closed.
    pump(0ms);
    close(master_);
    // poll ignores a negative descriptor, so later pumps merely wait and reap, and the destructor
    // does not close it a second time.
    master_ = -1;
}

void PtySession::resize(int rows, int cols) {
    // Output written for the old size must be interpreted at the old size.
    pump(0ms);
    rows_ = rows;
    cols_ = cols;
    // The model is resized before the ioctl, whose SIGWINCH may make the program repaint for the
    // new size at once.
    vterm_set_size(vt_, rows, cols);
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ioctl(master_, TIOCSWINSZ, &ws);
}

// The bytes go straight to libvterm: the program does not receive them and output() does not
// contain them.
void PtySession::scribble(std::string_view bytes) {
    pump(0ms);
    vterm_input_write(vt_, bytes.data(), bytes.size());
    vterm_screen_flush_damage(screen_);
}

// Waits at most `wait` for the first bytes, then takes everything available; 0 ms only collects
// what is already there.
bool PtySession::pump(std::chrono::milliseconds wait) {
    pollfd p{master_, POLLIN, 0};
    bool got = false;
    if (poll(&p, 1, static_cast<int>(wait.count())) > 0) {
        char buf[4096];
        ssize_t n;
        while ((n = read(master_, buf, sizeof buf)) > 0) {
            // The raw record keeps the program's own bytes, even when the screen is fed a
            // translated form.
            raw_.append(buf, static_cast<size_t>(n));
            const std::string fed = without_bce_ ? without_bce_->translate({buf, static_cast<size_t>(n)})
                                                 : std::string(buf, static_cast<size_t>(n));
            vterm_input_write(vt_, fed.data(), fed.size());
            got = true;
        }
        vterm_screen_flush_damage(screen_);
    }
    if (got) last_output_ = std::chrono::steady_clock::now();
    // slave_ stays open here, so the master does not hang up when the child ends; only waitpid
    // tells.
    reap();
    return got;
}

void PtySession::reap() {
    int wstatus = 0;
    // WNOHANG yields 0 while the child runs or is merely stopped. After a successful reap, ended_
    // prevents a second wait for the same pid.
    if (!ended_ && waitpid(pid_, &wstatus, WNOHANG) == pid_) {
        ended_ = true;
        status_ = exit_status_from_wait(wstatus);
    }
}

// The terminal hands written bytes on asynchronously: after the child has
// ended, read until the line has been quiet for a while.
void PtySession::drain() {
    while (pump(100ms)) {
    }
}

testing::AssertionResult PtySession::failure(std::string_view what) const {
    return testing::AssertionFailure() << what << "\n" << dump();
}

// The condition is tested before the end and the deadline, so one that already holds succeeds
// without any reading.
testing::AssertionResult PtySession::wait_for(const std::function<bool()>& condition,
                                              std::string_view what,
                                              std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition()) return testing::AssertionSuccess();
        if (ended_) {
            // The child can be reaped before its last output has arrived, so the condition gets
            // another chance once the line is quiet.
            drain();
            if (condition()) return testing::AssertionSuccess();
            return failure("the program ended before: " + std::string(what));
        }
        if (std::chrono::steady_clock::now() > deadline)
            return failure("timed out waiting for: " + std::string(what));
        // The short wait also lets conditions that do not depend on output, such as a file's
        // content, be tested again regularly.
        pump(20ms);
    }
}

// Compares with line(), so `text` must be given without trailing blanks.
testing::AssertionResult PtySession::wait_for_row(int row, std::string_view text,
                                                  std::chrono::milliseconds timeout) {
    std::ostringstream what;
    what << "row " << row << " to read \"" << text << "\"";
    return wait_for([&] { return line(row) == text; }, what.str(), timeout);
}

testing::AssertionResult PtySession::wait_for_cursor(Pos pos, std::chrono::milliseconds timeout) {
    std::ostringstream what;
    what << "the cursor at " << pos;
    return wait_for([&] { return cursor() == pos; }, what.str(), timeout);
}

testing::AssertionResult PtySession::wait_for_raw_mode(std::chrono::milliseconds timeout) {
    return wait_for([&] { return (termios_now().c_lflag & ICANON) == 0; },
                    "the terminal out of canonical mode", timeout);
}

testing::AssertionResult PtySession::wait_for_exit(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!ended_) {
        if (std::chrono::steady_clock::now() > deadline)
            return failure("timed out waiting for the program to end");
        // Reading goes on because a program blocked on a full terminal could not end.
        pump(20ms);
    }
    drain();
    return testing::AssertionSuccess();
}

// Quiet counts from the last bytes read, or from the start if there were none: with 150 ms asked
// and output 40 ms ago, about 110 ms remain. It returns without a verdict when the program ends or
// the default timeout passes.
void PtySession::settle(std::chrono::milliseconds quiet) {
    const auto deadline = std::chrono::steady_clock::now() + default_timeout;
    while (!ended_ && std::chrono::steady_clock::now() < deadline &&
           std::chrono::steady_clock::now() - last_output_ < quiet) {
        pump(10ms);
    }
}

std::string PtySession::row_text(int row) const {
    std::string out;
    for (int col = 1; col <= cols_; ++col) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
        if (cell.chars[0] == 0xFFFFFFFFu) continue;  // right half of a wide glyph
        if (cell.chars[0] == 0) {
            out += ' ';
            continue;
        }
        // A cell holds its base character followed by any combining marks, ended by 0 unless the
        // array is full.
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i)
            append_utf8(out, cell.chars[i]);
    }
    return out;
}

std::string PtySession::line(int row) const { return quentora::test::trimmed(row_text(row)); }

// Gives only the first code point of the cell, without combining marks; an empty cell counts as a
// blank.
char32_t PtySession::glyph(int row, int col) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
    return cell.chars[0] == 0 ? U' ' : cell.chars[0];
}

namespace {

PcColour pc_colour(VTerm* vt, VTermColor c) {
    // Tested first, because a default colour also carries a plain colour value that could match a
    // palette entry.
    if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
    if (VTERM_COLOR_IS_INDEXED(&c)) return pc_from_ansi(c.indexed.idx);
    VTermState* state = vterm_obtain_state(vt);
    // An RGB colour counts as one of the 16 when it equals that palette entry exactly.
    for (int i = 0; i < 16; ++i) {
        VTermColor p;
        vterm_state_get_palette_color(state, i, &p);
        vterm_state_convert_color_to_rgb(state, &p);
        if (p.rgb.red == c.rgb.red && p.rgb.green == c.rgb.green && p.rgb.blue == c.rgb.blue)
            return pc_from_ansi(i);
    }
    return -2;
}

}  // namespace

PcColour PtySession::fg(int row, int col) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
    return pc_colour(vt_, cell.fg);
}

PcColour PtySession::bg(int row, int col) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
    return pc_colour(vt_, cell.bg);
}

Pos PtySession::cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return Pos{pos.row + 1, pos.col + 1};
}

std::string PtySession::dump() const {
    std::ostringstream os;
    os << "--- screen " << cols_ << "x" << rows_ << ", cursor " << cursor() << " "
       << (cursor_visible_ ? "shown" : "hidden") << ", program "
       << (ended_ ? "ended, " : "running");
    if (ended_) os << status_;
    os << " ---\n";
    for (int r = 1; r <= rows_; ++r) {
        char num[16];
        std::snprintf(num, sizeof num, "%2d|", r);
        os << num << row_text(r) << "|\n";
    }
    // Start of the last 400 bytes: 600 when 1000 were read, 0 when 250 were.
    const size_t tail = raw_.size() > 400 ? raw_.size() - 400 : 0;
    os << "--- last " << raw_.size() - tail << " of " << raw_.size()
       << " bytes read: " << escaped(std::string_view(raw_).substr(tail)) << "\n";
    return os.str();
}

termios PtySession::termios_now() const {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
}

bool PtySession::application_keypad() const {
    const std::size_t on = raw_.rfind("\x1b=");
    const std::size_t off = raw_.rfind("\x1b>");
    // npos is the largest value, so a missing ESC > needs its own test; `on > off` would be false.
    return on != std::string::npos && (off == std::string::npos || on > off);
}

std::string PtySession::unread_input() {
    const termios saved = termios_now();
    termios peek = saved;
    peek.c_lflag &= ~static_cast<tcflag_t>(ICANON);  // half a line is readable too
    // With both at 0, read returns at once with nothing when the queue is empty, which ends the
    // loop.
    peek.c_cc[VMIN] = 0;
    peek.c_cc[VTIME] = 0;
    // TCSANOW leaves the queued input alone; TCSAFLUSH would discard the very bytes wanted.
    tcsetattr(slave_, TCSANOW, &peek);
    std::string out;
    char buf[256];
    ssize_t n;
    while ((n = read(slave_, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    // Put back, so that termios_now() still shows what the program left.
    tcsetattr(slave_, TCSANOW, &saved);
    return out;
}

std::string describe(const termios& t) {
    std::ostringstream os;
    os << std::hex << "iflag " << t.c_iflag << ", oflag " << t.c_oflag << ", cflag " << t.c_cflag
       << ", lflag " << t.c_lflag << ", ispeed " << cfgetispeed(&t) << ", ospeed "
       << cfgetospeed(&t) << ", cc";
    // Without the cast the control characters would be printed as characters, not numbers.
    for (int i = 0; i < NCCS; ++i) os << " " << static_cast<unsigned>(t.c_cc[i]);
    return os.str();
}

}  // namespace e2e
