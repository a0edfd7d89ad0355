// How the PC display looks in console cells: the PC attribute byte is the
// console's attribute (same 16 colours, bit 7 the bright background), the
// character byte its code page 437 glyph; and how a BIOS cursor shape looks
// as the console's caret.
#pragma once

#include "platform/platform.h"
#include "platform/video_memory.h"
#include "platform/windows/console_types.h"

namespace quentora {

ConsoleCell console_cell(Cell cell);

// The caret for a shape: hidden with bit 5 of the start line, else the
// share of the cell the scan lines cover (8 lines a cell, 14 once the end
// line is beyond 7), never below the console's usual underline.
CursorInfo cursor_info_for(CursorShape shape);

}  // namespace quentora
