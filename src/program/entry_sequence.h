// The whole program as the user meets it: the entry screen, ten lines, the file.
#pragma once

#include "program/program.h"

namespace quentora {

[[noreturn]] void run_entry_sequence(Program& p);

}  // namespace quentora
