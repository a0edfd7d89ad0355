/*
 * Drives the console through two handles: an output handle opened on the screen buffer itself and
 * an input handle borrowed from standard input. Either may be INVALID_HANDLE_VALUE, as has_output
 * and has_input tell. The first successful query of the input mode, the caret and the colours also
 * records the value found, and restore_originals puts back just what was recorded, so each must be
 * queried before it is changed. Input records are read in batches and turned into ConsoleInput.
 * One event shared by the process lets wake, called from another thread, end a wait_for_input.
 */
#include <windows.h>

#include <array>

#include "platform/windows/win32/apis.h"

namespace quentora {

namespace {

// Shared by the whole process, as wake is static and has no console object at hand; null until a
// Win32Console is first built.
HANDLE wake_event = nullptr;

HANDLE handle_of(void* h) { return static_cast<HANDLE>(h); }

HANDLE open_console(const wchar_t* name) {
    return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
}

// The console's input when standard input is it; none when redirected.
HANDLE console_input() {
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    // GetConsoleMode succeeds on console handles alone, so a file or pipe on standard input is
    // told apart here.
    if (in == nullptr || in == INVALID_HANDLE_VALUE || !GetConsoleMode(in, &mode))
        return INVALID_HANDLE_VALUE;
    return in;
}

// A record that is neither a key nor a resize keeps the default kind of ConsoleInput, so it still
// takes a place in what read_input hands on.
ConsoleInput from_record(const INPUT_RECORD& record) {
    ConsoleInput input;
    if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) input.kind = ConsoleInput::Kind::resize;
    if (record.EventType != KEY_EVENT) return input;
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    input.kind = ConsoleInput::Kind::key;
    input.key = {key.bKeyDown != FALSE, key.wRepeatCount, key.wVirtualKeyCode,
                 key.wVirtualScanCode, static_cast<std::uint16_t>(key.uChar.UnicodeChar),
                 key.dwControlKeyState};
    return input;
}

}  // namespace

Win32Console::Win32Console() : out_(open_console(L"CONOUT$")), in_(console_input()) {
    // Auto-reset and unsignalled at first: one wake ends one wait, and a wake that comes before
    // the wait is kept for it.
    if (wake_event == nullptr) wake_event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

Win32Console::~Win32Console() {
    // Only the output handle was opened here; the input one belongs to the process and stays open.
    if (handle_of(out_) != INVALID_HANDLE_VALUE) CloseHandle(handle_of(out_));
}

void Win32Console::wake() {
    if (wake_event != nullptr) SetEvent(wake_event);
}

void Win32Console::restore_originals() {
    if (original_input_mode_) SetConsoleMode(handle_of(in_), *original_input_mode_);
    if (original_caret_) set_cursor_info(*original_caret_);
    if (original_attributes_) SetConsoleTextAttribute(handle_of(out_), *original_attributes_);
}

bool Win32Console::has_output() { return handle_of(out_) != INVALID_HANDLE_VALUE; }

bool Win32Console::screen_info(ScreenInfo& info) {
    CONSOLE_SCREEN_BUFFER_INFO csbi{};
    if (!GetConsoleScreenBufferInfo(handle_of(out_), &csbi)) return false;
    info.window = {csbi.srWindow.Left, csbi.srWindow.Top, csbi.srWindow.Right, csbi.srWindow.Bottom};
    info.cursor_col = csbi.dwCursorPosition.X;
    info.cursor_row = csbi.dwCursorPosition.Y;
    info.attributes = csbi.wAttributes;
    // Only the first answer is kept; later ones may already show the program's own colours.
    if (!original_attributes_) original_attributes_ = csbi.wAttributes;
    return true;
}

bool Win32Console::write_cells(const std::vector<ConsoleCell>& cells, ConsoleRect region) {
    // Both edges are inclusive: left 0, right 79, top 0, bottom 24 gives 80 by 25, and cells must
    // then hold 2000 entries, row by row.
    const int cols = region.right - region.left + 1;
    const int rows = region.bottom - region.top + 1;
    std::vector<CHAR_INFO> block(cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        block[i].Char.UnicodeChar = static_cast<WCHAR>(cells[i].ch);
        block[i].Attributes = cells[i].attr;
    }
    SMALL_RECT rect{static_cast<SHORT>(region.left), static_cast<SHORT>(region.top),
                    static_cast<SHORT>(region.right), static_cast<SHORT>(region.bottom)};
    return WriteConsoleOutputW(handle_of(out_), block.data(),
                               COORD{static_cast<SHORT>(cols), static_cast<SHORT>(rows)}, COORD{0, 0},
                               &rect) != FALSE;
}

bool Win32Console::set_cursor_position(int col, int row) {
    return SetConsoleCursorPosition(handle_of(out_),
                                    COORD{static_cast<SHORT>(col), static_cast<SHORT>(row)}) != FALSE;
}

bool Win32Console::cursor_info(CursorInfo& info) {
    CONSOLE_CURSOR_INFO cci{};
    if (!GetConsoleCursorInfo(handle_of(out_), &cci)) return false;
    info = {cci.dwSize, cci.bVisible != FALSE};
    if (!original_caret_) original_caret_ = info;
    return true;
}

bool Win32Console::set_cursor_info(const CursorInfo& info) {
    const CONSOLE_CURSOR_INFO cci{info.size, info.visible ? TRUE : FALSE};
    return SetConsoleCursorInfo(handle_of(out_), &cci) != FALSE;
}

bool Win32Console::set_text_attribute(std::uint16_t attr) {
    return SetConsoleTextAttribute(handle_of(out_), attr) != FALSE;
}

// A console drawn onto a terminal (wine's) sends nothing at start-up and
// believes the terminal's cursor is at the top left; a clear and a home
// sent through the virtual terminal mode make that true. A console without
// that mode is left as it is: the first frame covers the display anyway.
void Win32Console::clear_window() {
    DWORD mode = 0;
    if (!GetConsoleMode(handle_of(out_), &mode)) return;
    if (!SetConsoleMode(handle_of(out_), mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) return;
    static constexpr wchar_t clear[] = L"\x1b[H\x1b[2J";
    DWORD written = 0;
    // The size less one leaves out the closing null, so 7 characters are sent.
    WriteConsoleW(handle_of(out_), clear, static_cast<DWORD>(std::size(clear) - 1), &written, nullptr);
    SetConsoleMode(handle_of(out_), mode);
}

void Win32Console::beep() {
    DWORD written = 0;
    WriteConsoleW(handle_of(out_), L"\a", 1, &written, nullptr);
}

bool Win32Console::has_input() { return handle_of(in_) != INVALID_HANDLE_VALUE; }

bool Win32Console::input_mode(std::uint32_t& mode) {
    DWORD m = 0;
    if (!GetConsoleMode(handle_of(in_), &m)) return false;
    mode = m;
    if (!original_input_mode_) original_input_mode_ = m;
    return true;
}

bool Win32Console::set_input_mode(std::uint32_t mode) {
    return SetConsoleMode(handle_of(in_), mode) != FALSE;
}

std::size_t Win32Console::pending_input() {
    DWORD count = 0;
    if (!GetNumberOfConsoleInputEvents(handle_of(in_), &count)) return 0;
    return count;
}

// Appends up to 64 records without clearing what is there. ReadConsoleInputW blocks while the
// queue is empty, so ask pending_input first where waiting is unwanted.
bool Win32Console::read_input(std::vector<ConsoleInput>& records) {
    std::array<INPUT_RECORD, 64> batch{};
    DWORD count = 0;
    if (!ReadConsoleInputW(handle_of(in_), batch.data(), static_cast<DWORD>(batch.size()), &count))
        return false;
    for (DWORD i = 0; i < count; ++i) records.push_back(from_record(batch[i]));
    return true;
}

bool Win32Console::wait_for_input() {
    const std::array<HANDLE, 2> handles{handle_of(in_), wake_event};
    // True also when wake ended the wait, so it does not promise a record to read; only a failed
    // wait gives false.
    return WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE,
                                  INFINITE) != WAIT_FAILED;
}

void Win32Console::flush_input() { FlushConsoleInputBuffer(handle_of(in_)); }

}  // namespace quentora
