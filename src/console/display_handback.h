// Giving the display back as it was found at start-up.
#pragma once

#include "program/program.h"

namespace quentora {

// Mode, palette, page, function-key line and cursor; the text and colours
// on the display stay. Nothing happens when the screen was never used.
void give_display_back(Program& p);

}  // namespace quentora
