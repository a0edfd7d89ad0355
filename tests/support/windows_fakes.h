// Fakes of the Win32 console, process and file APIs for the Windows
// backend's tests: a console screen buffer of cells with its caret and
// input queue, standard handles as strings, a file system in memory whose
// calls can be made to fail with any Win32 error.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/windows/system_api.h"

namespace quentora {

// Holds the screen, caret and input queue of one console as plain members that tests set and read.
// Output calls change this state and log or count what they did; input moves from arrivals to
// input in wait_for_input and leaves through read_input. Once a wait finds arrivals empty,
// input_gone stays set and reading fails.
class FakeConsole : public ConsoleApi {
public:
    explicit FakeConsole(int cols = 80, int rows = 25) { resize_buffer(cols, rows); }

    // The buffer gets window_top rows above the window, and window bounds are inclusive: 80 by 25
    // with window_top 10 gives 35 buffer rows and the window 0, 10, 79, 34. All cells are reset;
    // the caret stays.
    void resize_buffer(int cols, int rows, int window_top = 0) {
        buffer_cols = cols;
        buffer_rows = rows + window_top;
        info.window = {0, window_top, cols - 1, window_top + rows - 1};
        cells.assign(static_cast<std::size_t>(buffer_cols * buffer_rows), ConsoleCell{});
    }
    // Takes buffer coordinates, not window ones, and both must lie inside the buffer: column 5 of
    // row 2 with 80 columns is cells[165].
    ConsoleCell& at(int col, int row) { return cells[row * buffer_cols + col]; }
    // The characters of a buffer row, trailing blanks dropped; ASCII only.
    std::string row_text(int row) {
        std::string text;
        for (int col = 0; col < buffer_cols; ++col)
            text += at(col, row).ch < 0x80 ? static_cast<char>(at(col, row).ch) : '?';
        // For an all-blank row find_last_not_of gives npos, and npos + 1 is 0, so the whole text
        // goes.
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }
    void key(ConsoleKeyEvent event) { input.push_back({ConsoleInput::Kind::key, event}); }

    bool output = true;
    bool console_input = true;
    int buffer_cols = 80;
    int buffer_rows = 25;
    ScreenInfo info;
    std::vector<ConsoleCell> cells;
    std::vector<ConsoleRect> writes;  // every write_cells region
    CursorInfo caret{25, true};
    std::vector<CursorInfo> caret_sets;
    std::pair<int, int> caret_at{0, 0};
    int caret_moves = 0;
    std::uint16_t text_attribute = 0x07;
    std::uint32_t in_mode = 0x1F7;
    int clears = 0;
    int beeps = 0;
    std::deque<ConsoleInput> input;
    // What arrives while the program waits: one batch for each wait.
    std::deque<std::vector<ConsoleInput>> arrivals;
    int waits = 0;
    // Runs at each wait with its number (from 1), before the arrivals come.
    std::function<void(int)> during_wait;
    int flushes = 0;
    bool input_gone = false;
    bool refuse_input_mode = false;

    bool has_output() override { return output; }
    bool screen_info(ScreenInfo& out) override {
        out = info;
        return output;
    }
    bool write_cells(const std::vector<ConsoleCell>& block, ConsoleRect r) override {
        writes.push_back(r);
        // block holds the region row by row at its full width, so cells beyond the buffer's right
        // or bottom edge are dropped without shifting the rest. For left 10, top 2, right 12, the
        // cell at column 11, row 3 comes from block[4].
        const int cols = r.right - r.left + 1;
        for (int row = r.top; row <= r.bottom; ++row)
            for (int col = r.left; col <= r.right; ++col)
                if (col < buffer_cols && row < buffer_rows)
                    at(col, row) = block[(row - r.top) * cols + (col - r.left)];
        return true;
    }
    bool set_cursor_position(int col, int row) override {
        if (col >= buffer_cols || row >= buffer_rows) return false;
        caret_at = {col, row};
        ++caret_moves;
        return true;
    }
    bool cursor_info(CursorInfo& out) override {
        out = caret;
        return true;
    }
    bool set_cursor_info(const CursorInfo& in) override {
        // Win32 takes the caret size as 1 to 100 percent of the cell; a refused value is not
        // logged in caret_sets.
        if (in.size < 1 || in.size > 100) return false;
        caret = in;
        caret_sets.push_back(in);
        return true;
    }
    bool set_text_attribute(std::uint16_t attr) override {
        text_attribute = attr;
        return true;
    }
    void clear_window() override { ++clears; }
    void beep() override { ++beeps; }

    bool has_input() override { return console_input; }
    bool input_mode(std::uint32_t& mode) override {
        mode = in_mode;
        return true;
    }
    bool set_input_mode(std::uint32_t mode) override {
        if (refuse_input_mode) return false;
        in_mode = mode;
        return true;
    }
    // A lost console claims one record, so a caller that looks before reading still calls
    // read_input and gets the failure there.
    std::size_t pending_input() override { return input_gone ? 1 : input.size(); }
    // Appends to records without clearing it. Seven queued events take three reads, of 3, 3 and 1;
    // an empty queue is a success that adds nothing.
    bool read_input(std::vector<ConsoleInput>& records) override {
        if (input_gone) return false;
        // A few at a time, as a small read buffer gets them.
        for (int n = 0; n < 3 && !input.empty(); ++n) {
            records.push_back(input.front());
            input.pop_front();
        }
        return true;
    }
    bool wait_for_input() override {
        ++waits;
        // The hook runs before arrivals is looked at, so it can still add the batch for this very
        // wait.
        if (during_wait) during_wait(waits);
        if (arrivals.empty()) {
            input_gone = true;  // nobody types any more: the console goes
            return false;
        }
        for (const ConsoleInput& record : arrivals.front()) input.push_back(record);
        arrivals.pop_front();
        return true;
    }
    void flush_input() override {
        ++flushes;
        input.clear();
    }
};

// Keeps the standard handles as strings, with the read position in stdin_pos. stdin_file picks
// between two behaviours of standard input: a file fills the request as far as its bytes last and
// allows stepping back, a pipe gives short reads and does not.
class FakeProcess : public ProcessApi {
public:
    bool stdin_console = true;
    bool stdout_console = true;
    std::string stdin_bytes;
    std::size_t stdin_pos = 0;
    std::string stdout_bytes;
    std::vector<std::string> variables;

    bool is_console(int handle) override { return handle == 0 ? stdin_console : stdout_console; }
    bool stdin_file = false;  // a disk file; else a pipe
    // For a count above zero, 0 means the end of input. With 20 bytes piped and a large count the
    // reads give 7, 7, 6 and then 0.
    std::size_t read_stdin(std::uint8_t* data, std::size_t count) override {
        std::size_t n = 0;
        // A few bytes a read, as a pipe gives them; a file as many as asked.
        for (; n < count && (stdin_file || n < 7) && stdin_pos < stdin_bytes.size(); ++n)
            data[n] = static_cast<std::uint8_t>(stdin_bytes[stdin_pos++]);
        return n;
    }
    bool stdin_is_file() override { return stdin_file; }
    bool unread_stdin(std::size_t count) override {
        if (!stdin_file || count > stdin_pos) return false;
        stdin_pos -= count;
        return true;
    }
    void write_stdout(const std::uint8_t* data, std::size_t count) override {
        stdout_bytes.append(reinterpret_cast<const char*>(data), count);
    }
    std::vector<std::string> environment() override { return variables; }
};

struct FakeFile {
    std::string content;
    std::uint32_t attributes = 0x20;  // archive
    bool disk = true;
    std::uint32_t links = 1;
};

// The calls of the file API by name; `fail` makes the next matching call
// answer that Win32 error instead.
class FakeFiles : public FileApi {
public:
    std::string cwd = "C:\\ANN";
    std::map<std::string, FakeFile> files;  // by full path
    std::map<std::string, std::uint32_t> fail;  // call name -> error, used once
    std::optional<std::size_t> room;  // bytes the disk still takes, none: unlimited
    std::vector<std::string> calls;

    struct Open {
        std::string path;
        std::size_t position = 0;
    };
    std::map<FileHandle, Open> open;
    FileHandle next = 100;

    // Logs the name first, so refused calls appear in calls too. The entry in fail is erased when
    // used, so a retry of the same call gets past this point; 0 is success, as in Win32.
    std::uint32_t failing(const std::string& call) {
        calls.push_back(call);
        const auto it = fail.find(call);
        if (it == fail.end()) return 0;
        const std::uint32_t code = it->second;
        fail.erase(it);
        return code;
    }
    // Each open gets a new handle with its own position at 0; numbers are not reused after close.
    Win32Result<FileHandle> opened(const std::string& path) {
        open[next] = {path, 0};
        return {next++, 0};
    }

    Win32Result<std::string> current_directory() override {
        if (const auto e = failing("cwd")) return {{}, e};
        return {cwd, 0};
    }
    std::uint32_t check_drive() override { return failing("drive"); }
    Win32Result<std::uint32_t> attributes(const std::string& path) override {
        if (const auto e = failing("attributes")) return {0, e};
        const auto it = files.find(path);
        if (it == files.end()) return {0, 2};
        return {it->second.attributes, 0};
    }
    std::uint32_t set_attributes(const std::string& path, std::uint32_t a) override {
        if (const auto e = failing("set_attributes")) return e;
        files[path].attributes = a;
        return 0;
    }
    Win32Result<FileHandle> open_existing(const std::string& path) override {
        if (const auto e = failing("open_existing")) return {no_file, e};
        if (!files.count(path)) return {no_file, 2};
        return opened(path);
    }
    Win32Result<FileHandle> open_always(const std::string& path) override {
        if (const auto e = failing("open_always")) return {no_file, e};
        // try_emplace keeps an existing file with its content and attributes, and adds an empty
        // one otherwise.
        files.try_emplace(path);
        return opened(path);
    }
    Win32Result<FileHandle> create_new(const std::string& path) override {
        if (const auto e = failing("create_new")) return {no_file, e};
        if (files.count(path)) return {no_file, 80};
        files[path] = FakeFile{};
        return opened(path);
    }
    bool is_disk(FileHandle f) override { return files[open.at(f).path].disk; }
    std::uint32_t link_count(FileHandle f) override { return files[open.at(f).path].links; }
    Win32Result<std::size_t> write(FileHandle f, const std::uint8_t* data, std::size_t count) override {
        if (const auto e = failing("write")) return {0, e};
        Open& o = open.at(f);
        FakeFile& file = files[o.path];
        // A device takes everything: nothing is stored and room is not charged.
        if (!file.disk) return {count, 0};
        // With room 10 a write of 15 stores 10 and leaves room 0. Overwritten bytes are charged as
        // well, as room counts bytes written and not growth.
        std::size_t n = room ? std::min(count, *room) : count;
        if (room) *room -= n;
        if (file.content.size() < o.position + n) file.content.resize(o.position + n);
        file.content.replace(o.position, n, reinterpret_cast<const char*>(data), n);
        o.position += n;
        return {n, 0};  // a full disk answers a short count as success
    }
    std::uint32_t cut_at_position(FileHandle f) override {
        if (const auto e = failing("cut")) return e;
        files[open.at(f).path].content.resize(open.at(f).position);
        return 0;
    }
    std::uint32_t seek_to_end(FileHandle f) override {
        if (const auto e = failing("seek_end")) return e;
        open.at(f).position = files[open.at(f).path].content.size();
        return 0;
    }
    // Only logs and fails on request; room is not looked at, so a reservation can succeed on a
    // disk that then fills up.
    std::uint32_t reserve(FileHandle, std::size_t) override { return failing("reserve"); }
    std::uint32_t flush(FileHandle) override { return failing("flush"); }
    std::uint32_t close(FileHandle f) override {
        // The handle goes before the failure is looked up, so an error from close leaves nothing
        // open and replace is no longer blocked by it.
        open.erase(f);
        return failing("close");
    }
    std::uint32_t replace(const std::string& from, const std::string& to) override {
        if (const auto e = failing("replace")) return e;
        for (const auto& [handle, o] : open)
            if (o.path == to) return 32;  // a file that is open cannot be replaced
        // The source brings its attributes and links along with its content. It must exist, as at
        // throws otherwise.
        files[to] = files.at(from);
        files.erase(from);
        return 0;
    }
    std::uint32_t remove(const std::string& path) override {
        if (const auto e = failing("remove")) return e;
        // erase gives the number removed, so a missing path answers 2, file not found.
        return files.erase(path) ? 0 : 2;
    }
    std::uint32_t process_id() override { return 0x2A; }
};

}  // namespace quentora
