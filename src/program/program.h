// The program's records, one instance each, and the platform they stand on.
// Every operation of the program takes this.
#pragma once

#include "files/channel.h"
#include "console/screen_state.h"
#include "platform/platform.h"
#include "program/process_state.h"

namespace quentora {

struct Program {
    explicit Program(Platform& p) : platform(p) {}
    Platform& platform;
    ScreenState screen;
    Channels channels;
    ProcessState process;
};

// Thrown once the end sequence is complete; main returns its status.
struct ProgramExit {
    std::uint8_t status;
};

}  // namespace quentora
