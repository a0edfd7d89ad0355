/*
 * Gathers key records and control events into one queue of BIOS keys. read_available fills the
 * queue and pop empties it; wait only blocks, so a read must follow it before new keys appear.
 * take and give_back bracket the use of the console, with user_mode_ holding the mode to restore
 * in between. Once reading or waiting fails, failed_ stays set and the console is not read or
 * waited on again.
 */
#include "platform/windows/console_keyboard.h"

#include <algorithm>
#include <vector>

#include "platform/pc_keyboard.h"
#include "platform/windows/console_keys.h"

namespace quentora {

namespace {

constexpr std::uint32_t cleared_modes = console_mode::processed_input | console_mode::line_input |
                                        console_mode::echo_input |
                                        console_mode::virtual_terminal_input;

}  // namespace

ConsoleKeyboard::ConsoleKeyboard(ConsoleApi& api, ConsoleSignals& signals)
    : api_(api), signals_(signals), present_(api.has_input()) {}

void ConsoleKeyboard::take() {
    // A second take would save our own mode as the user's.
    if (!present_ || user_mode_) return;
    // Left as it is, the console would hand over whole echoed lines.
    std::uint32_t mode = 0;
    if (!api_.input_mode(mode) ||
        !api_.set_input_mode((mode & ~cleared_modes) | console_mode::window_input))
        throw DeviceFailure{};
    // Set only after both calls succeeded, so after a failure give_back has nothing to restore.
    user_mode_ = mode;
}

void ConsoleKeyboard::give_back() {
    if (user_mode_) api_.set_input_mode(*user_mode_);
    user_mode_.reset();
}

// Ctrl-C events are counted and give one key each; several breaks between two reads give a single
// key.
void ConsoleKeyboard::take_signals() {
    const ConsoleSignals::Taken taken = signals_.take();
    for (int i = 0; i < taken.ctrl_c; ++i) keys_.push(ascii_key(0x03));
    if (taken.ctrl_break) keys_.push(ctrl_break_key);
}

bool ConsoleKeyboard::read_available() {
    take_signals();
    bool resized = false;
    std::vector<ConsoleInput> records;
    while (present_ && !failed_ && api_.pending_input() > 0) {
        records.clear();
        if (!api_.read_input(records)) {
            failed_ = true;
            break;
        }
        for (const ConsoleInput& record : records) {
            if (record.kind == ConsoleInput::Kind::resize) resized = true;
            if (record.kind != ConsoleInput::Kind::key) continue;
            // A repeat count of 0 still counts as one press.
            if (const std::optional<Key> key = bios_key(record.key))
                for (int n = 0; n < std::max<int>(1, record.key.repeat); ++n) keys_.push(*key);
        }
    }
    return resized;
}

void ConsoleKeyboard::wait() {
    if (present_ && !failed_ && !api_.wait_for_input()) failed_ = true;
}

void ConsoleKeyboard::discard_typed_ahead() {
    // A break signalled before now was typed ahead as well.
    signals_.take();
    if (present_) api_.flush_input();
    keys_.clear();
}

}  // namespace quentora
