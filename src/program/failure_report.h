// The failure report and the key wait that may follow it.
#pragma once

#include <cstdint>

#include "program/program.h"

namespace quentora {

// CR LF, the words, the module and the failing step's address, CR LF.
void write_failure_report(Program& p, std::uint8_t failure);

// Due after a failure or a break, unless standard input or output is redirected.
bool key_wait_due(const Program& p);
// "Hit any key to return to system" between line ends; one key ends it.
void key_wait(Program& p);

}  // namespace quentora
