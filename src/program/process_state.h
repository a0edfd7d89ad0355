// What the process keeps for its end: the pending failure code, the exit
// status, the running step's place for the report, the saved settings.
#pragma once

#include <cstdint>

namespace quentora {

// The pending failure code of a break: non-zero and no failure number.
inline constexpr int break_code = 0x100;

struct ProcessState {
    int pending_failure = 0;            // 0, a failure number 1..255, or break_code
    std::uint8_t exit_status = 0;
    std::uint16_t step_place = 0;       // place of the running step of the entry sequence
    bool saved_break_checking = false;
    bool handlers_installed = false;
};

}  // namespace quentora
