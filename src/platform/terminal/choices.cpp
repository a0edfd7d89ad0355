#include "platform/terminal/choices.h"

namespace quentora {

CursorStyle cursor_style_for(CursorShape shape) {
    if (shape.start & 0x20) return CursorStyle::hidden;
    if (shape == startup_cursor_shape) return CursorStyle::terminal_default;
    // One or two scan lines (7-7, 12-12) look like an underline; anything
    // taller (4-7, 4-12) is a block.
    if (shape.start + 1 >= shape.end) return CursorStyle::underline;
    return CursorStyle::block;
}

}  // namespace quentora
