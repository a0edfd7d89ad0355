// The keyboard: console key records turned into BIOS keys, with the keys
// translated but not yet read, and the control events that count as keys
// (Ctrl-C where the console still delivers it as an event, Ctrl-Break).
#pragma once

#include <cstdint>
#include <optional>

#include "platform/key_queue.h"
#include "platform/platform.h"
#include "platform/windows/console_signals.h"
#include "platform/windows/system_api.h"

namespace quentora {

class ConsoleKeyboard {
public:
    ConsoleKeyboard(ConsoleApi& api, ConsoleSignals& signals);

    // There is console input.
    bool present() const { return present_; }
    // Reading or waiting for the console input failed.
    bool failed() const { return failed_; }
    // Keys as keys: no line editing, no echo, Ctrl-C not processed, resize
    // events on, keys not as escape sequences. DeviceFailure, the console
    // left as it was, when the console refuses.
    void take();
    void give_back();

    // Reads what the console has, without waiting; true when the window
    // changed size meanwhile.
    bool read_available();
    // Blocks until input or a control event arrives.
    void wait();
    std::optional<Key> pop() { return keys_.pop(); }
    bool has_key() const { return !keys_.empty(); }
    void discard_typed_ahead();

private:
    void take_signals();

    ConsoleApi& api_;
    ConsoleSignals& signals_;
    bool present_;
    bool failed_ = false;
    std::optional<std::uint32_t> user_mode_;
    KeyQueue keys_;
};

}  // namespace quentora
