// The texts of the program's start and end on standard output. On the console, once
// the program has taken the display, the logical cursor follows what the
// console showed, so that the cursor the program leaves behind stands
// where the console's output ended.
#pragma once

#include <cstdint>
#include <string_view>

#include "program/program.h"

namespace quentora {

void report_char(Program& p, std::uint8_t ch);
void report_text(Program& p, std::string_view text);

}  // namespace quentora
