#include "platform/windows/windows_platform.h"

#include <algorithm>

#include "platform/pc_keyboard.h"

namespace quentora {

namespace {

constexpr int stdout_handle = 1;

}  // namespace

WindowsPlatform::WindowsPlatform(ConsoleApi& console, ProcessApi& process, FileApi& files,
                                 ConsoleSignals& signals,
                                 std::function<void(const std::string&)> aside_changed)
    : process_(process),
      display_(console),
      keyboard_(console, signals),
      files_(files, std::move(aside_changed)),
      stdout_console_(process.is_console(stdout_handle)) {}

WindowsPlatform::~WindowsPlatform() { give_back(); }

void WindowsPlatform::show() {
    flush_stdout();
    display_.render();
}

void WindowsPlatform::read_keys() {
    if (keyboard_.read_available()) display_.resized();
}

bool WindowsPlatform::key_waiting() {
    read_keys();
    return keyboard_.has_key();
}

Key WindowsPlatform::read_key() {
    // Without console input line entry reads standard input, and the key
    // wait runs only when neither handle is redirected: Ctrl-Break is the
    // answer that ends any wait. Console input that cannot be read is a
    // device failure; keys read before it still come first.
    for (;;) {
        read_keys();
        show();
        if (const std::optional<Key> key = keyboard_.pop()) return *key;
        if (keyboard_.failed()) throw DeviceFailure{FileError::device_error};
        if (!keyboard_.present()) return ctrl_break_key;
        keyboard_.wait();
    }
}

void WindowsPlatform::flush_keyboard() {
    show();
    keyboard_.discard_typed_ahead();
}

// What the program does not take is left for whoever reads the input
// next: a file is read in blocks, and the part not taken given back at the
// end by moving its position back; anything else is read a byte at a time.
bool WindowsPlatform::read_stdin(std::uint8_t& byte) {
    if (stdin_pos_ == stdin_buffer_.size()) {
        show();
        if (!stdin_block_) stdin_block_ = process_.stdin_is_file() ? stream_block : 1;
        stdin_buffer_.resize(stdin_block_);
        stdin_buffer_.resize(process_.read_stdin(stdin_buffer_.data(), stdin_buffer_.size()));
        stdin_pos_ = 0;
        if (stdin_buffer_.empty()) return false;
    }
    byte = stdin_buffer_[stdin_pos_++];
    return true;
}

void WindowsPlatform::write_stdout(std::uint8_t byte) {
    if (stdout_console_) {
        display_.console_write(byte);
        return;
    }
    stdout_buffer_.push_back(byte);
    if (stdout_buffer_.size() >= stream_block) flush_stdout();
}

void WindowsPlatform::flush_stdout() {
    if (stdout_buffer_.empty()) return;
    process_.write_stdout(stdout_buffer_.data(), stdout_buffer_.size());
    stdout_buffer_.clear();
}

std::vector<std::string> WindowsPlatform::environment() {
    std::vector<std::string> strings = process_.environment();
    for (std::string& entry : strings) {
        const auto name_end = std::find(entry.begin(), entry.end(), '=');
        std::transform(entry.begin(), name_end, entry.begin(), [](char c) {
            return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        });
    }
    return strings;
}

void WindowsPlatform::give_back() {
    if (given_back_) return;
    given_back_ = true;
    flush_stdout();
    display_.give_back();
    keyboard_.give_back();
}

void WindowsPlatform::exit_to_system(std::uint8_t) {
    if (stdin_pos_ < stdin_buffer_.size() && process_.unread_stdin(stdin_buffer_.size() - stdin_pos_))
        stdin_pos_ = stdin_buffer_.size();
    give_back();
}

}  // namespace quentora
