// Start-up, before the entry sequence: version test, NO87, handlers, flags.
#pragma once

#include "program/program.h"

namespace quentora {

void start_up(Program& p);

// Start-up and the entry sequence; returns the exit status.
int run_program(Platform& platform);

}  // namespace quentora
