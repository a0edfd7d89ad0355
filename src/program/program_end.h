// Every way the program ends once it runs: normally, by a failure, by a break.
// None of them returns; each ends by throwing ProgramExit.
#pragma once

#include <cstdint>

#include "program/program.h"

namespace quentora {

[[noreturn]] void end_program(Program& p);
[[noreturn]] void raise_failure(Program& p, std::uint8_t failure);
[[noreturn]] void stop_on_break(Program& p);
// One character of a report, the break message or the key wait.
void report_out(Program& p, std::uint8_t ch);

}  // namespace quentora
